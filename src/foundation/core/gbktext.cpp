/*
 * Converts between Qt strings and GBK bytes through iconv, and reads and writes GBK text files
 * with CRLF line ends, including an in-memory ini model. ToGbk and FromGbk both run one iconv loop
 * that puts a replacement in place of bad input instead of stopping. ReadGbkLines and
 * WriteGbkLines add line splitting and an atomic save to that conversion. GbkIniFile builds on
 * them: Load fills an ordered list of sections and entries, the Read and Write methods look names
 * up without case and change that list, and only Save puts the changes on disk.
 */
#include "gbktext.h"

#include <QFile>
#include <QSaveFile>
#include <iconv.h>
#include <cerrno>

namespace {

// One conversion through iconv; `replacement` stands in for each unconvertible sequence.
QByteArray convert(const char* to, const char* from, const QByteArray& in, const QByteArray& replacement,
                   int unitSize)
{
    // iconv_open reports failure as (iconv_t)-1; the caller then gets an empty array, which looks
    // the same as the result for empty input.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    // The reserve is only a guess at the output size; output is appended in chunks of at most 4096
    // bytes, so a wrong guess costs only reallocation.
    out.reserve(in.size() * 2 + 16);
    // iconv's signature takes a non-const char**, although it only reads the input.
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char buf[4096];
    while (inLeft > 0) {
        char* outPtr = buf;
        size_t outLeft = sizeof(buf);
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Whatever iconv wrote before stopping is still in buf, so it is appended before the error
        // is looked at; otherwise text converted before a bad character would be lost.
        out.append(buf, static_cast<qsizetype>(sizeof(buf) - outLeft));
        if (rc == static_cast<size_t>(-1)) {
            // E2BIG only means buf is full; the loop starts again with an empty buf, and iconv
            // resumes where it stopped.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: skip one input unit and put the replacement in its place.
            out.append(replacement);
            // Skips one input unit (four bytes for UTF-32, one byte for GBK), never past the end.
            // For example, with an invalid GBK byte pair only the first byte is dropped, and the
            // second is tried again as the start of a character.
            const size_t skip = std::min<size_t>(static_cast<size_t>(unitSize), inLeft);
            inPtr += skip;
            inLeft -= skip;
            // Resets the conversion state, so the retry after the skipped unit starts from the
            // initial state.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* outPtr = buf;
    size_t outLeft = sizeof(buf);
    // A last call with no input lets iconv write anything it still holds before the descriptor is
    // closed.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buf, static_cast<qsizetype>(sizeof(buf) - outLeft));
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray ToGbk(const QString& text)
{
    if (text.isEmpty())
        return {};
    // From UTF-32 so that one unconvertible character is skipped as one unit.
    const QList<uint> ucs4 = text.toUcs4();
    // The code points' raw bytes, four per character, are fed in as UTF-32LE; an unconvertible
    // character therefore costs exactly one 4-byte skip and one "?".
    const QByteArray in(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    return convert("GBK", "UTF-32LE", in, "?", 4);
}

QString FromGbk(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    // The three bytes are U+FFFD in UTF-8, so each invalid GBK byte shows as the replacement
    // character.
    const QByteArray utf8 = convert("UTF-8", "GBK", bytes, "\xEF\xBF\xBD", 1);
    return QString::fromUtf8(utf8);
}

bool ReadGbkLines(const QString& fileName, QStringList& lines, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QString text = FromGbk(f.readAll());
    lines.clear();
    QString cur;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Each CR, LF or CRLF ends a line, and a CRLF is taken as one end: "a\r\nb\n" gives "a",
        // "b", not an empty line between them.
        if (c == u'\r' || c == u'\n') {
            lines.append(cur);
            cur.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            cur.append(c);
        }
    }
    // A last line without an end is kept, but nothing is added after a final end: "a\n" gives
    // ["a"], while "a\n\n" gives ["a", ""].
    if (!cur.isEmpty())
        lines.append(cur);
    return true;
}

bool WriteFileAtomic(const QString& fileName, const QByteArray& bytes, QString* error)
{
    QSaveFile f(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool WriteGbkLines(const QString& fileName, const QStringList& lines, QString* error)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes.append(ToGbk(line));
        // Every line, the last one included, ends with CRLF; ReadGbkLines adds no empty line for
        // that final end, so the lines read back equal those written.
        bytes.append("\r\n");
    }
    return WriteFileAtomic(fileName, bytes, error);
}

GbkIniFile::GbkIniFile(const QString& fileName) : m_fileName(fileName) {}

bool GbkIniFile::Load(QString* error)
{
    // Cleared first, so a file that cannot be read leaves no sections behind, and a second Load
    // does not merge into the first.
    m_sections.clear();
    if (!QFile::exists(m_fileName))
        return true;
    QStringList lines;
    if (!ReadGbkLines(m_fileName, lines, error))
        return false;
    Section* cur = nullptr;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Lines are trimmed first, so an indented ";" line is a comment too; comments are not kept
        // and Save does not write them back.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A header repeated in any case merges into the section already seen, so a section
            // name occurs at most once.
            cur = find(name);
            if (!cur) {
                m_sections.append(Section{name, {}});
                cur = &m_sections.last();
            }
            continue;
        }
        const int eq = line.indexOf(u'=');
        // A line with no "=", or with "=" first (no key), or a key before any header is dropped.
        if (eq <= 0 || !cur)
            continue;
        const QString key = line.left(eq).trimmed();
        // The value is not trimmed after "=": " x" keeps its leading space, but trailing spaces
        // were already cut from the whole line.
        const QString value = line.mid(eq + 1);
        bool replaced = false;
        // A key repeated in one section keeps the place of its first line and the value of its
        // last.
        for (Entry& e : cur->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            cur->entries.append(Entry{key, value});
    }
    return true;
}

bool GbkIniFile::Save(QString* error) const
{
    QStringList lines;
    for (const Section& s : m_sections) {
        lines.append(u'[' + s.name + u']');
        for (const Entry& e : s.entries)
            lines.append(e.key + u'=' + e.value);
        // A blank line after every section; Load skips it on the next read.
        lines.append(QString());
    }
    return WriteGbkLines(m_fileName, lines, error);
}

GbkIniFile::Section* GbkIniFile::find(const QString& section)
{
    // A linear search without case; the pointer points into m_sections and is valid only until
    // that list changes.
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const GbkIniFile::Section* GbkIniFile::find(const QString& section) const
{
    return const_cast<GbkIniFile*>(this)->find(section);
}

QString GbkIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return def;
}

int GbkIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    // A missing key reads as "", which fails toInt and yields def; " 12 " reads as 12.
    const int v = ReadString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool GbkIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any nonzero integer is true; text that is no integer, such as "yes", falls back to def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void GbkIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section* s = find(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    QString clean = value;
    // CR and LF become spaces because Save writes one line per entry; a line break kept in a value
    // would be read back as another line.
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    for (Entry& e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = clean;
            return;
        }
    }
    // New keys go last, so Save keeps the order in which keys were first seen.
    s->entries.append(Entry{key, clean});
}

void GbkIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void GbkIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteInteger(section, key, value ? 1 : 0);
}

QStringList GbkIniFile::Sections() const
{
    QStringList r;
    for (const Section& s : m_sections)
        r.append(s.name);
    return r;
}

QStringList GbkIniFile::Keys(const QString& section) const
{
    QStringList r;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            r.append(e.key);
    return r;
}

void GbkIniFile::EraseSection(const QString& section)
{
    // Load and WriteString both reuse an existing section of the same name in any case, so
    // removing the first match removes the only one.
    for (int i = 0; i < m_sections.size(); ++i) {
        if (m_sections.at(i).name.compare(section, Qt::CaseInsensitive) == 0) {
            m_sections.removeAt(i);
            return;
        }
    }
}
