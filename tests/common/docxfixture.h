#pragma once

#include "office/docxpackage.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>

#include <gtest/gtest.h>

// Writes a small .docx whose main text is body (the inside of w:body) and
// whose footer is footer (the inside of w:ftr), or without a footer; answers
// the error text.
inline QString writeDocx(const QString &path, const QString &body, const QString &footer = {}, bool withFooter = true)
{
    const QString ns =
        QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    DocxPackage package;
    package.parts().append(
        {QStringLiteral("[Content_Types].xml"),
         (head +
          QStringLiteral(
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
              "%1</Types>")
              .arg(withFooter ? QStringLiteral("<Override PartName=\"/word/footer1.xml\" ContentType=\"application/"
                                               "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>")
                              : QString()))
             .toUtf8()});
    package.parts().append(
        {QStringLiteral("_rels/.rels"),
         (head +
          QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                         "Target=\"word/document.xml\"/></Relationships>"))
             .toUtf8()});
    package.parts().append(
        {QStringLiteral("word/_rels/document.xml.rels"),
         (head +
          QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
          (withFooter ? QStringLiteral("<Relationship Id=\"rId1\" "
                                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                       "footer\" Target=\"footer1.xml\"/>")
                      : QString()) +
          QStringLiteral("</Relationships>"))
             .toUtf8()});
    package.parts().append(
        {QStringLiteral("word/document.xml"),
         (head + QStringLiteral("<w:document ") + ns + QStringLiteral("><w:body>") + body +
          (withFooter ? QStringLiteral("<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId1\"/>")
                      : QStringLiteral("<w:sectPr>")) +
          QStringLiteral("<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>"))
             .toUtf8()});
    if (!withFooter)
        return package.write(path);
    package.parts().append(
        {QStringLiteral("word/footer1.xml"),
         (head + QStringLiteral("<w:ftr ") + ns + QStringLiteral(">") + footer + QStringLiteral("</w:ftr>")).toUtf8()});
    return package.write(path);
}

// The archive passes `unzip -t` and libxml2 parses every XML part of it.
inline void expectSoundDocx(const QString &path)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), path});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().constData();
    DocxPackage package;
    ASSERT_EQ(package.read(path), QString());
    ASSERT_FALSE(package.parts().isEmpty());
    for (const DocxPackage::Part &p : package.parts()) {
        if (!p.name.endsWith(QStringLiteral(".xml")) && !p.name.endsWith(QStringLiteral(".rels")))
            continue;
        xmlDocPtr doc = xmlReadMemory(p.data.constData(), int(p.data.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR);
        EXPECT_NE(doc, nullptr) << qPrintable(p.name);
        xmlFreeDoc(doc);
    }
}

// Gives a .docx written by writeDocx the settings part settings (the inside
// of w:settings), named in its relationships and content types; answers the
// error text.
inline QString addSettings(const QString &path, const QString &settings)
{
    DocxPackage package;
    if (QString error = package.read(path); !error.isEmpty())
        return error;
    QByteArray &types = package.part(QStringLiteral("[Content_Types].xml"))->data;
    types.replace("</Types>", "<Override PartName=\"/word/settings.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/></Types>");
    QByteArray &rels = package.part(QStringLiteral("word/_rels/document.xml.rels"))->data;
    rels.replace("</Relationships>", "<Relationship Id=\"rIdSettings\" Type=\"http://schemas.openxmlformats.org/"
                                     "officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>"
                                     "</Relationships>");
    package.parts().append(
        {QStringLiteral("word/settings.xml"),
         (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:settings "
                         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                         "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">") +
          settings + QStringLiteral("</w:settings>"))
             .toUtf8()});
    return package.write(path);
}
