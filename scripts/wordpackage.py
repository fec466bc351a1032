"""The parts of a minimal Word (.docx) package shared by the template
generators: content types, relationships, styles and settings, written as a
zip with a fixed time stamp so that every run writes the same bytes."""
import zipfile

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" ' \
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
PACKAGE_RELS = 'http://schemas.openxmlformats.org/package/2006/relationships'
OFFICE_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.'

SETTINGS = (HEAD + '<w:settings %s><w:defaultTabStop w:val="420"/><w:characterSpacingControl w:val="compressPunctuation"/>'
            '<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" '
            'w:val="15"/></w:compat></w:settings>' % W)
RELS = (HEAD + '<Relationships xmlns="%s">'
        '<Relationship Id="rId1" Type="%sofficeDocument" Target="word/document.xml"/></Relationships>'
        % (PACKAGE_RELS, REL))


def styles(default_rpr):
    """The styles part: default run properties and a justified Normal style."""
    return (HEAD + '<w:styles %s><w:docDefaults><w:rPrDefault>%s</w:rPrDefault>'
            '<w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault>'
            '</w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>'
            '<w:pPr><w:widowControl w:val="0"/><w:jc w:val="both"/></w:pPr></w:style></w:styles>'
            % (W, default_rpr))


def content_types(footer):
    override = '<Override PartName="/word/%s.xml" ContentType="' + OFFICE_TYPE + '%s+xml"/>'
    parts = [('document', 'document.main'), ('styles', 'styles'), ('settings', 'settings')]
    if footer:
        parts.append(('footer1', 'footer'))
    return (HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            + ''.join(override % p for p in parts) + '</Types>')


def document_rels(footer):
    rels = ['<Relationship Id="rId1" Type="%sstyles" Target="styles.xml"/>' % REL]
    if footer:
        rels.append('<Relationship Id="rId2" Type="%sfooter" Target="footer1.xml"/>' % REL)
    rels.append('<Relationship Id="rId3" Type="%ssettings" Target="settings.xml"/>' % REL)
    return HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (PACKAGE_RELS, ''.join(rels))


def write(path, document_xml, default_rpr, footer_xml=None):
    """Writes the package: the main text, the styles with default_rpr, and a
    first footer when footer_xml is given."""
    stamp = (2019, 11, 7, 0, 0, 0)  # fixed: the same bytes on every run
    parts = [('[Content_Types].xml', content_types(footer_xml is not None)), ('_rels/.rels', RELS),
             ('word/_rels/document.xml.rels', document_rels(footer_xml is not None)),
             ('word/document.xml', document_xml), ('word/styles.xml', styles(default_rpr)),
             ('word/settings.xml', SETTINGS)]
    if footer_xml is not None:
        parts.append(('word/footer1.xml', footer_xml))
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            info = zipfile.ZipInfo(name, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode('utf-8'))
