/*
 * Reads a SELECT's result straight through the SQLite C interface beneath the data module's Qt
 * connection. SqliteHandle pulls the sqlite3 pointer out of the driver's handle.
 * SelectColumnsDirect then prepares, binds and steps the statement, and ColumnValue turns each
 * value into the QVariant the driver would give, collected column by column. TSqliteStatement
 * finalizes the statement on every return, including each failure.
 */
#include "directrows.h"

#include <QSqlDriver>
#include <sqlite3.h>

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    const QVariant h = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    // The driver's handle is a QVariant, and only one whose type name is exactly "sqlite3*" holds
    // a SQLite connection, so any other driver yields null rather than a misread pointer.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    // constData points at the stored sqlite3* itself, hence the cast to a pointer to it and the
    // dereference.
    return *static_cast<sqlite3* const*>(h.constData());
}

sqlite3* NativeHandle(TDM& dm)
{
    return SqliteHandle(dm.ADOLocal());
}

TSqliteStatement::~TSqliteStatement()
{
    // sqlite3_finalize on a null statement does nothing, so a statement whose prepare failed needs
    // no check here.
    sqlite3_finalize(st);
}

QVariant NullValue()
{
    // A null QVariant of type QString: it reads as empty text while isNull() still holds.
    return QVariant(QMetaType::fromType<QString>());
}

QVariant ColumnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_NULL:
        return NullValue();
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default:
        // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is that of
        // the UTF-8 text just produced.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    }
}

namespace {

int bind(sqlite3_stmt* st, int i, const QVariant& v)
{
    // Checked before the type, so a null of any type binds as SQL NULL.
    if (v.isNull())
        return sqlite3_bind_null(st, i);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::QString: {
        const QByteArray text = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `text` is
        // destroyed at the end of this block.
        return sqlite3_bind_text(st, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob(st, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default:
        // Any other type refuses the bind, and the caller fails the statement naming the value's
        // position.
        return SQLITE_MISMATCH;
    }
}

} // namespace

Result<QList<QVariantList>> SelectColumnsDirect(TDM& dm, const QString& sql, const SqlParams& params)
{
    sqlite3* db = NativeHandle(dm);
    if (!db)
        return Fail(QStringLiteral("no database"));
    TSqliteStatement q;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &q.st, nullptr) != SQLITE_OK)
        return Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    for (int i = 0; i < params.size(); ++i)
        if (bind(q.st, i + 1, params.at(i)) != SQLITE_OK)
            return Fail(QStringLiteral("value %1 of the statement not bound: %2").arg(i + 1).arg(QString::fromUtf8(sqlite3_errmsg(db))));
    // One list per result column is created before stepping, and each row appends one value to
    // every list.
    QList<QVariantList> out(sqlite3_column_count(q.st));
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW)
        for (int i = 0; i < out.size(); ++i)
            out[i].append(ColumnValue(q.st, i));
    // Stepping stops on anything other than SQLITE_ROW, and only SQLITE_DONE means every row was
    // read; on an error partway through, the rows already gathered are dropped.
    if (rc != SQLITE_DONE)
        return Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    return out;
}
