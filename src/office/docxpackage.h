#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The parts of a .docx (a zip archive) held in memory, in archive order.
class DocxPackage
{
public:
    struct Part
    {
        QString name;
        QByteArray data;
    };

    // Reads every entry of the archive; answers an error text, empty on success.
    QString read(const QString &path);
    // Writes the parts as a new archive at path (replacing a file there);
    // answers an error text, empty on success.
    QString write(const QString &path) const;

    QList<Part> &parts() { return m_parts; }
    const QList<Part> &parts() const { return m_parts; }
    // The part of that name, nullptr when there is none.
    Part *part(const QString &name);

private:
    QList<Part> m_parts;
};
