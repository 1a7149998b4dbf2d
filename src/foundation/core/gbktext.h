#pragma once
// Text and ini files in the Chinese code page (GBK, code page 936) with CRLF line ends.
// Qt 6 has no GBK codec of its own, so conversion goes through iconv; every file the program
// reads or writes in that form passes through here.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Characters GBK cannot hold become "?" rather than failing the whole text.
QByteArray ToGbk(const QString& text);
// Bytes that are not valid GBK become U+FFFD.
QString FromGbk(const QByteArray& bytes);

// Reads a GBK text file into lines (CRLF, LF or CR ends; no trailing empty line for a final end).
bool ReadGbkLines(const QString& fileName, QStringList& lines, QString* error = nullptr);
// Writes the lines, each ended by CRLF, atomically (temporary file, then rename).
bool WriteGbkLines(const QString& fileName, const QStringList& lines, QString* error = nullptr);
// Writes raw bytes atomically.
bool WriteFileAtomic(const QString& fileName, const QByteArray& bytes, QString* error = nullptr);

// An ini file in GBK with CRLF, as the Windows profile functions write it: "[Section]" lines
// and "Key=Value" lines; keys compare without case; order is kept on writing.
class GbkIniFile {
public:
    explicit GbkIniFile(const QString& fileName);
    bool Load(QString* error = nullptr);   // a missing file loads as empty and succeeds
    bool Save(QString* error = nullptr) const;

    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;
    void EraseSection(const QString& section);

private:
    struct Entry { QString key; QString value; };
    struct Section { QString name; QList<Entry> entries; };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;

    QString m_fileName;
    QList<Section> m_sections;
};
