/*
 * Stores and checks the administrator password as a salted PBKDF2-SHA256 hash, kept as text in the
 * form scheme$iterations$salt$hash. HashAdminPassword builds that form with a fresh 16-byte salt
 * from the system generator. VerifyAdminPassword splits a stored form and derives the key again
 * with the iteration count and salt it names, or handles an unhashed value by comparing the
 * SHA-256 digests of both texts. SetAdminPassword writes to TPara before SysPara, and
 * ConvertStoredAdminPassword rewrites each unhashed row with a guarded update.
 */
#include "password.h"

#include "sharedroutines.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// A stored form that asks for more work than this is not one of ours.
constexpr int kMaxIterations = 10000000;

QByteArray derive(const QString& plain, const QByteArray& salt, int iterations, int keyBytes)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt,
                                              iterations, quint64(keyBytes));
}

QString storedForm(const QString& plain, const QByteArray& salt)
{
    // With a 16-byte salt and a 32-byte key this gives "pbkdf2-sha256$100000$" followed by 24
    // Base64 characters, a "$" and 44 more.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(plain, salt, kIterations, kKeyBytes).toBase64()));
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Every byte's XOR is ORed in, so the loop always runs to the end whichever byte differs
    // first; only a length mismatch returns early.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

QString HashAdminPassword(const QString& plain)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // fillRange writes 32-bit words, so the 16 bytes come from 4 words; kSaltBytes must stay a
    // multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return storedForm(plain, salt);
}

bool IsHashedAdminPassword(const QString& stored)
{
    return stored.startsWith(kScheme + u'$');
}

bool VerifyAdminPassword(const QString& typed, const QString& stored)
{
    if (!IsHashedAdminPassword(stored)) {
        // The old scrambled form, until the conversion has run.
        const QByteArray plain = UnscrambleText(stored).toUtf8();
        // Hashing both texts first gives two 32-byte digests, so sameBytes compares equal lengths
        // whatever was typed.
        QByteArray a = QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Sha256);
        QByteArray b = QCryptographicHash::hash(plain, QCryptographicHash::Sha256);
        return sameBytes(a, b);
    }
    // Base64 never contains "$", so a well-formed value splits into exactly scheme, iterations,
    // salt and hash.
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || hash.size() != kKeyBytes)
        return false;
    // The key length comes from the stored hash, which was just checked to be 32 bytes.
    return sameBytes(derive(typed, salt, iterations, int(hash.size())), hash);
}

Status SetAdminPassword(TDM& dm, const QString& plain)
{
    const QString stored = HashAdminPassword(plain);
    QString error;
    int rows = 0;
    if (!dm.Exec(QStringLiteral("Update TPara Set ManagerPass=?"), {stored}, &error, nullptr, &rows))
        return Fail(error);
    // No row matched, so SysPara is left untouched and never holds a value the table lacks.
    if (rows < 1)
        return Fail(QStringLiteral("TPara has no row"));
    SysPara.ManagerPass = stored;
    return {};
}

Status ConvertStoredAdminPassword(TDM& dm)
{
    auto rows = dm.SelectRows(QStringLiteral("Select ID, ManagerPass from TPara order by ID"));
    if (!rows)
        return Fail(rows.error());
    for (const QVariantList& row : rows->rows) {
        // A null column is treated as empty text, and it is passed back as that text in the guard
        // below.
        const QString old = row.at(1).isNull() ? QString() : row.at(1).toString();
        if (IsHashedAdminPassword(old))
            continue;
        // The row changes only if it still holds what was read.
        QString error;
        int changed = 0;
        // ifnull on both sides lets a null column match the empty text that was read. Rows
        // converted before a failing row stay converted.
        if (!dm.Exec(QStringLiteral("Update TPara Set ManagerPass=? where ID=? and ifnull(ManagerPass, '')=ifnull(?, '')"),
                     {HashAdminPassword(UnscrambleText(old)), row.at(0), old}, &error, nullptr, &changed))
            return Fail(error);
        if (changed != 1)
            return Fail(QStringLiteral("the stored password changed while it was converted"));
    }
    return {};
}
