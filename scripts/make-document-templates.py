#!/usr/bin/env python3
"""Writes the document templates of dist/呈报模板 and their list zdxx.ini
(section 文书呈请类别, GBK): 立案决定书, 谈话通知书, 询问通知书, 初步核实报告 and
审查调查报告. A4, 仿宋_GB2312 三号 body, 小标宋 title, the red unit line on the
notices and decisions; the person's and the unit's particulars are
placeholders (#THDX_XM, #DWMC, ...) that the document request fills in.
Every run writes the same bytes.

Usage: scripts/make-document-templates.py [FOLDER]   (default: dist/呈报模板)
"""
import os
import sys
from xml.sax.saxutils import escape

import wordpackage
from wordpackage import HEAD, W

BODY_FONT = '仿宋_GB2312'
TITLE_FONT = '方正小标宋简体'
BODY_SIZE = 32   # 三号, half-points
TITLE_SIZE = 44  # 二号
RED_SIZE = 52    # 一号 (the red unit line)
RED = 'FF0000'


def rpr(font, size, bold=False, color=None):
    parts = ['<w:rFonts w:ascii="%s" w:eastAsia="%s" w:hAnsi="%s" w:hint="eastAsia"/>' % (font, font, font)]
    if bold:
        parts.append('<w:b/>')
    if color:
        parts.append('<w:color w:val="%s"/>' % color)
    parts.append('<w:sz w:val="%d"/><w:szCs w:val="%d"/>' % (size, size))
    return '<w:rPr>%s</w:rPr>' % ''.join(parts)


def para(text, props, align='both', indent=True, after=0, border=None):
    ppr = '<w:spacing w:before="0" w:after="%d" w:line="560" w:lineRule="exact"/>' % after
    if border:
        ppr += '<w:pBdr><w:bottom w:val="single" w:sz="18" w:space="4" w:color="%s"/></w:pBdr>' % border
    if indent and align == 'both':
        ppr += '<w:ind w:firstLineChars="200" w:firstLine="640"/>'
    ppr += '<w:jc w:val="%s"/>' % align
    return '<w:p><w:pPr>%s</w:pPr><w:r>%s<w:t xml:space="preserve">%s</w:t></w:r></w:p>' % (
        ppr, props, escape(text))


def body(text):
    return para(text, rpr(BODY_FONT, BODY_SIZE))


def plain(text, align='left'):
    return para(text, rpr(BODY_FONT, BODY_SIZE), align=align, indent=False)


def title(text):
    return para(text, rpr(TITLE_FONT, TITLE_SIZE), align='center', indent=False, after=280)


def red_head(number_line):
    return (para('#DWQC', rpr(TITLE_FONT, RED_SIZE, color=RED), align='center', indent=False, after=200)
            + para(number_line, rpr(BODY_FONT, BODY_SIZE), align='center', indent=False, after=120, border=RED))


def signature():
    return plain('') + plain('#DWMC', 'right') + plain('#yyyymmdd', 'right')


TEMPLATES = [
    ('立案决定书', lambda: red_head('#DWJC立〔    〕    号') + title('立案决定书') + body(
        '经初步核实，#THDX_GZDW#THDX_ZW#THDX_XM（#THDX_XB，#THDX_CSNY生，#THDX_MZ，#THDX_ZZMM）涉嫌违纪违法。'
        '根据有关规定，经研究并报批准，决定对#THDX_XM立案审查调查。') + signature()),
    ('谈话通知书', lambda: red_head('#DWJC谈通〔    〕    号') + title('谈话通知书') + plain('#THDX_XM同志：') + body(
        '根据工作需要，请你于    年  月  日  时到#DW（地址：            ）谈话。'
        '请携带本通知书及本人身份证件（身份证号：#THDX_SFZH）。') + body('联系人：        联系电话：        ')
        + signature()),
    ('询问通知书', lambda: red_head('#DWJC询通〔    〕    号') + title('询问通知书') + plain('#THDX_XM：') + body(
        '因调查有关问题需要，请你于    年  月  日  时到#DW（地址：            ）接受询问，如实提供情况。'
        '请携带本通知书及本人身份证件。') + body('联系人：        联系电话：        ') + signature()),
    ('初步核实报告', lambda: title('关于#THDX_XM问题的初步核实报告') + body('一、被核实人基本情况')
        + body('#GRQK。') + body('#THDX_XM，#THDX_RDSJ加入中国共产党，#THDX_GZSJ参加工作，现任#THDX_GZDW#THDX_ZW，'
                                 '职级#THDX_ZJ。') + body('工作简历：#THDX_GZLL') + body('二、初步核实情况')
        + body('') + body('三、处理意见') + body('') + signature()),
    ('审查调查报告', lambda: title('关于#THDX_XM严重违纪违法问题的审查调查报告') + body('一、基本情况') + body(
        '#THDX_XM，#THDX_XB，#THDX_MZ，#THDX_CSRQ出生，#THDX_JG人，#THDX_XL文化程度，#THDX_RDNY入党，'
        '#THDX_GZNY参加工作，#THDX_NL岁，身份证号#THDX_SFZH，现任#THDX_GZDW#THDX_ZW（#THDX_ZJ），#THDX_RDDB。'
        '家住#THDX_JTZZ，联系方式#THDX_LXFS。') + body('二、违纪违法事实') + body('') + body('三、审查调查意见')
        + body('') + plain('') + plain('#BADW审查调查组', 'right') + plain('#yyyymmdd', 'right')),
]


def document(content):
    sect = ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
            '<w:pgMar w:top="2098" w:right="1474" w:bottom="1984" w:left="1588" w:header="851" w:footer="992" '
            'w:gutter="0"/><w:docGrid w:type="lines" w:linePitch="560"/></w:sectPr>')
    return HEAD + '<w:document %s><w:body>%s%s</w:body></w:document>' % (W, content, sect)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'dist', '呈报模板')
    os.makedirs(folder, exist_ok=True)
    lines = ['[文书呈请类别]']
    for number, (name, content) in enumerate(TEMPLATES, 1):
        wordpackage.write(os.path.join(folder, name + '.docx'), document(content()), rpr(BODY_FONT, BODY_SIZE))
        lines.append('%d=%s.docx' % (number, name))
        print(name + '.docx')
    with open(os.path.join(folder, 'zdxx.ini'), 'wb') as f:
        f.write(('\r\n'.join(lines) + '\r\n').encode('gbk'))


if __name__ == '__main__':
    main()
