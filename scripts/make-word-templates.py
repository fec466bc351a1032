#!/usr/bin/env python3
"""Writes the Word export templates of dist/导出模板: one .docx per transcript
kind (谈话笔录, 询问笔录, 讯问笔录), body line style (_s solid, _x dotted, _w
plain) and with or without a second unit name line (_2z). A4, 仿宋 三号.

The export writes the body after the last paragraph in the format of the
second paragraph (which also takes the body's indent), so paragraph 1 is the
heading, paragraph 2 an empty line in the body's format, then one left-aligned
paragraph per particulars line, and the last, empty paragraph is where the
body starts.

Usage: scripts/make-word-templates.py [FOLDER]   (default: dist/导出模板)
"""
import os
import sys
from xml.sax.saxutils import escape

import wordpackage
from wordpackage import HEAD, W

FONT = '仿宋'
BODY_SIZE = 32    # 三号, half-points
TITLE_SIZE = 44   # 二号
UNIT_SIZE = 36    # 小二
MIDDLE_TAB = 4422  # twips: the middle of the text width (11906 - 1588 - 1474)

KINDS = {
    '谈话笔录': ('谈话人', '被谈话人'),
    '询问笔录': ('询问人', '被询问人'),
    '讯问笔录': ('讯问人', '被讯问人'),
}
LINES = {'_s': 'single', '_x': 'dotted', '_w': None}


def rpr(size, bold=False, underline=None):
    parts = ['<w:rFonts w:ascii="%s" w:eastAsia="%s" w:hAnsi="%s" w:hint="eastAsia"/>' % (FONT, FONT, FONT)]
    if bold:
        parts.append('<w:b/>')
    parts.append('<w:sz w:val="%d"/><w:szCs w:val="%d"/>' % (size, size))
    if underline:
        parts.append('<w:u w:val="%s"/>' % underline)
    return '<w:rPr>%s</w:rPr>' % ''.join(parts)


def run(text, props):
    return '<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r>' % (props, escape(text))


def br(props):
    return '<w:r>%s<w:br/></w:r>' % props


def body_ppr(props, align='both', tabs=''):
    # Exact 28-point lines: one ruled line per text line. The body is
    # justified; a particulars line is a paragraph of its own, aligned left,
    # so that it reads as typed (a justified line ended by a manual break
    # would spread its characters over the whole width).
    return ('<w:pPr>%s<w:spacing w:before="0" w:after="0" w:line="560" w:lineRule="exact"/>'
            '<w:jc w:val="%s"/>%s</w:pPr>' % (tabs, align, props))


def document(kind, line, second_unit):
    talker, subject = KINDS[kind]
    body = rpr(BODY_SIZE, underline=LINES[line])
    heading = []
    if second_unit:
        heading += [run('#DW1', rpr(UNIT_SIZE, bold=True)), br(rpr(UNIT_SIZE, bold=True))]
    heading += [run('#DWQC', rpr(UNIT_SIZE, bold=True)), br(rpr(UNIT_SIZE, bold=True)),
                run('#BLMC', rpr(TITLE_SIZE, bold=True)), br(rpr(TITLE_SIZE, bold=True)),
                run('（第#THCS次）', rpr(BODY_SIZE))]
    p1 = ('<w:p><w:pPr><w:spacing w:before="0" w:after="240"/><w:jc w:val="center"/>%s</w:pPr>%s</w:p>'
          % (rpr(TITLE_SIZE, bold=True), ''.join(heading)))
    # One line of the form per paragraph; a second item on a line stands at
    # the tab stop in the middle of the line. Each line fits the width with
    # values of usual length.
    particulars = [
        ('时间：#THSJ',),
        ('地点：#THDD',),
        ('%s：#GTHR_XM' % talker,),
        ('单位及职务：#GTHR_DW#GTHR_ZW',),
        ('记录人：#JLR_XM',),
        ('单位及职务：#JLR_DW#JLR_ZW',),
        ('%s：#THDX_XM' % subject, '性别：#THDX_XB'),
        ('民族：#THDX_MZ', '出生年月：#THDX_CSNY'),
        ('文化程度：#THDX_XL', '政治面貌：#THDX_ZZMM'),
        ('职级：#THDX_ZJ', '联系方式：#THDX_LXFS'),
        ('身份证号码：#THDX_SFZH',),
        ('工作单位及职务：#THDX_GZDW#THDX_ZW',),
        ('家庭住址：#THDX_JTZZ',),
    ]
    p2 = '<w:p>%s</w:p>' % body_ppr(body)
    tabs = '<w:tabs><w:tab w:val="left" w:pos="%d"/></w:tabs>' % MIDDLE_TAB
    p3 = ''.join('<w:p>%s%s</w:p>' % (body_ppr(body, 'left', tabs), ('<w:r>%s<w:tab/></w:r>' % body).join(
        run(text, body) for text in items)) for items in particulars)
    last = '<w:p>%s</w:p>' % body_ppr(body)
    sect = ('<w:sectPr><w:footerReference w:type="default" r:id="rId2"/>'
            '<w:pgSz w:w="11906" w:h="16838"/>'
            '<w:pgMar w:top="2098" w:right="1474" w:bottom="1984" w:left="1588" w:header="851" w:footer="992" '
            'w:gutter="0"/><w:docGrid w:type="lines" w:linePitch="560"/></w:sectPr>')
    return HEAD + '<w:document %s><w:body>%s%s%s%s%s</w:body></w:document>' % (W, p1, p2, p3, last, sect)


def footer(kind):
    _, subject = KINDS[kind]
    props = rpr(28)
    field = lambda name: ('<w:fldSimple w:instr=" %s "><w:r>%s<w:t>1</w:t></w:r></w:fldSimple>' % (name, props))
    return (HEAD + '<w:ftr %s><w:p><w:pPr><w:tabs><w:tab w:val="right" w:pos="8844"/></w:tabs></w:pPr>'
            '%s<w:r>%s<w:tab/></w:r>%s%s%s%s%s</w:p></w:ftr>'
            % (W, run('%s签名：' % subject, props), props, run('第', props), field('PAGE'),
               run('页 共', props), field('NUMPAGES'), run('页', props)))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'dist', '导出模板')
    os.makedirs(folder, exist_ok=True)
    for kind in KINDS:
        for line in LINES:
            for second_unit in (False, True):
                name = kind + line + ('_2z' if second_unit else '') + '.docx'
                wordpackage.write(os.path.join(folder, name), document(kind, line, second_unit), rpr(BODY_SIZE),
                                  footer(kind))
                print(name)


if __name__ == '__main__':
    main()
