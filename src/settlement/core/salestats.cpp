#include "salestats.h"

#include "lottypes.h"

#include "directrows.h"
#include "formats.h"
#include "uDM.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <sqlite3.h>
#include <numeric>

namespace SaleStats {

const QList<Category>& Level1()
{
    static const QList<Category> list = {
        {1, QStringLiteral("分年度"), QStringLiteral("年度"), QStringLiteral("SaleYear"), 50},
        {2, QStringLiteral("分拍品类型"), QStringLiteral("拍品类型"), QStringLiteral("ResType"), 50},
        {3, QStringLiteral("分竞得人"), QStringLiteral("竞得人"), QStringLiteral("DvpName"), 100},
        {4, QStringLiteral("分交易公告"), QStringLiteral("交易公告"), QStringLiteral("PubCode"), 80},
        {5, QStringLiteral("分提供方"), QStringLiteral("提供方"), QStringLiteral("ProvName"), 100},
    };
    return list;
}

const QList<Category>& Level2()
{
    static const QList<Category> list = {
        {1, QStringLiteral("不分类"), QString(), QString(), 0},
        {2, QStringLiteral("分年度"), QStringLiteral("年度"), QStringLiteral("SaleYear"), 50},
        {3, QStringLiteral("分季度"), QStringLiteral("季度"), QStringLiteral("SaleQuarter"), 50},
        {4, QStringLiteral("分拍品类型"), QStringLiteral("拍品类型"), QStringLiteral("ResType"), 50},
        {5, QStringLiteral("分竞得人"), QStringLiteral("竞得人"), QStringLiteral("DvpName"), 100},
        {6, QStringLiteral("分交易公告"), QStringLiteral("交易公告"), QStringLiteral("PubCode"), 80},
        {7, QStringLiteral("分提供方"), QStringLiteral("提供方"), QStringLiteral("ProvName"), 100},
    };
    return list;
}

static const Category* find(const QList<Category>& list, int tag)
{
    for (const Category& c : list)
        if (c.tag == tag)
            return &c;
    return nullptr;
}

const Category* FindLevel1(int tag) { return find(Level1(), tag); }
const Category* FindLevel2(int tag) { return find(Level2(), tag); }

namespace {

// Where a level's values come from: the deal's own column, or a name looked up by the deal's key.
enum class TNameOf { None, Party, Announcement };

struct TLevel {
    QString key;   // of the deal row `s`
    TNameOf name = TNameOf::None;
    bool viaLot = false;   // the key is the deal's lot, whose consignor the level shows
};

TLevel levelOf(const QString& field)
{
    if (field == QLatin1String("DvpName"))
        return {QStringLiteral("s.DvpID"), TNameOf::Party};
    if (field == QLatin1String("PubCode"))
        return {QStringLiteral("s.PubID"), TNameOf::Announcement};
    if (field == QLatin1String("ProvName"))
        return {QStringLiteral("s.ResID"), TNameOf::Party, true};
    if (field == QLatin1String("ResType"))
        return {QStringLiteral("s.ResTYpe"), TNameOf::None};
    return {QStringLiteral("s.") + field, TNameOf::None};
}

Result<QList<TLevel>> levelsOf(int level1Tag, int level2Tag)
{
    const Category* c1 = FindLevel1(level1Tag);
    const Category* c2 = FindLevel2(level2Tag);
    if (!c1 || !c2)
        return Fail(QStringLiteral("unknown category"));
    if (!c2->field.isEmpty() && c2->field == c1->field)
        return Fail(SameCategoryMessage);
    QList<TLevel> levels{levelOf(c1->field)};
    if (!c2->field.isEmpty())
        levels.append(levelOf(c2->field));
    return levels;
}

// A value's class in the database's order: NULL, numbers, texts, blobs.
int rankOf(const QVariant& v)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return 1;
    case QMetaType::QByteArray:
        return 3;
    default:
        return 2;
    }
}

// Numbers the texts (or blobs) of a column as they are first met, so that a group's key holds a
// number in their place and finding a group costs no copy of the text.
class TInterned {
public:
    qint64 numberOf(std::string_view bytes)
    {
        const auto at = numbers_.find(bytes);
        if (at != numbers_.end())
            return at->second;
        kept_.emplace_back(bytes);   // a deque: the texts already kept stay where they are
        const qint64 number = qint64(kept_.size()) - 1;
        numbers_.emplace(std::string_view(kept_.back()), number);
        return number;
    }

private:
    std::deque<std::string> kept_;
    std::unordered_map<std::string_view, qint64> numbers_;
};

// One level's part of a group's key, equal for the values the database groups together.
struct TKeyPart {
    char kind = 'N';   // N: NULL, I: integer (or a whole float), F: other float, T: text, B: blob
    qint64 bits = 0;
    bool operator==(const TKeyPart&) const = default;
};

struct TKey {
    TKeyPart part[2];
    bool operator==(const TKey&) const = default;
};

struct TKeyHash {
    size_t operator()(const TKey& k) const noexcept
    {
        quint64 h = 0x84222325cbf29ce4ULL;
        for (const TKeyPart& p : k.part) {
            h ^= quint64(p.bits) + (quint64(quint8(p.kind)) << 56);
            h *= 0x9e3779b97f4a7c15ULL;
            h ^= h >> 32;
        }
        return size_t(h);
    }
};

// The key part of the row's column: this runs for every deal, so it makes no value of it.
TKeyPart keyPartOf(sqlite3_stmt* st, int i, TInterned& texts, TInterned& blobs)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return {'I', sqlite3_column_int64(st, i)};
    case SQLITE_FLOAT: {
        // A whole number groups with the integer of its value, as the database compares them.
        const double d = sqlite3_column_double(st, i);
        if (d == std::floor(d) && std::abs(d) < 9.0e15)
            return {'I', qint64(d)};
        return {'F', std::bit_cast<qint64>(d)};
    }
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(st, i);
        const int size = sqlite3_column_bytes(st, i);
        return {'B', blobs.numberOf(std::string_view(static_cast<const char*>(data), size_t(size)))};
    }
    default: {
        const unsigned char* text = sqlite3_column_text(st, i);
        const int size = sqlite3_column_bytes(st, i);
        return {'T', texts.numberOf(std::string_view(reinterpret_cast<const char*>(text), size_t(size)))};
    }
    }
}

int compareBytes(const QByteArray& x, const QByteArray& y)
{
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// A value as the database orders it: NULL first, then numbers by value, texts by their bytes
// (UTF-8, as the database keeps them), blobs. Made once a group, compared many times.
struct TSortValue {
    int rank = 0;
    bool whole = false;
    qint64 integer = 0;
    double number = 0;
    QByteArray bytes;
};

TSortValue sortValueOf(const QVariant& v)
{
    TSortValue s;
    s.rank = rankOf(v);
    if (s.rank == 1) {
        s.whole = v.typeId() == QMetaType::LongLong;
        s.integer = v.toLongLong();
        s.number = v.toDouble();
    } else if (s.rank == 2) {
        s.bytes = v.toString().toUtf8();
    } else if (s.rank == 3) {
        s.bytes = v.toByteArray();
    }
    return s;
}

// The same, straight from the row's column.
TSortValue sortValueOfColumn(sqlite3_stmt* st, int i)
{
    TSortValue s;
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        s.rank = 1;
        s.whole = true;
        s.integer = sqlite3_column_int64(st, i);
        s.number = double(s.integer);
        break;
    case SQLITE_FLOAT:
        s.rank = 1;
        s.number = sqlite3_column_double(st, i);
        break;
    case SQLITE_BLOB:
        s.rank = 3;
        s.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
        break;
    default:
        s.rank = 2;
        s.bytes = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        break;
    }
    return s;
}

int compareValues(const TSortValue& a, const TSortValue& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    switch (a.rank) {
    case 0:
        return 0;
    case 1:
        if (a.whole && b.whole)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    default:
        return compareBytes(a.bytes, b.bytes);
    }
}

// The value a sort value was made of, as the database's rows carry it.
QVariant valueOf(const TSortValue& s)
{
    switch (s.rank) {
    case 1:
        return s.whole ? QVariant(qlonglong(s.integer)) : QVariant(s.number);
    case 2:
        return QString::fromUtf8(s.bytes);
    case 3:
        return s.bytes;
    default:
        return NullValue();
    }
}

struct TGroup {
    TKey key;
    QVariant values[2];   // of the levels shown as they are
    TSortValue order[2];   // of every level's value
    qlonglong count = 0;
    double total = 0;
    double fees = 0;
};

// Puts the name of each group's key at one level, each name read once, all in one statement.
Status lookUpNames(sqlite3* db, TNameOf kind, std::vector<TGroup>& groups, int level)
{
    std::vector<qint64> ids;
    ids.reserve(groups.size());
    for (const TGroup& g : groups)
        if (g.key.part[level].kind == 'I')
            ids.push_back(g.key.part[level].bits);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    const bool party = kind == TNameOf::Party;
    // When the keys are a good part of the table, one pass over it reads fewer pages than a
    // search for each key.
    qint64 top = 0;
    {
        TSqliteStatement q;
        if (sqlite3_prepare_v2(db, party ? "Select max(ID) from TBuy" : "Select max(ID) from TPubMain", -1, &q.st,
                               nullptr) != SQLITE_OK)
            return Fail(QString::fromUtf8(sqlite3_errmsg(db)));
        if (sqlite3_step(q.st) == SQLITE_ROW)
            top = sqlite3_column_int64(q.st, 0);
    }
    const bool wholeTable = qint64(ids.size()) * 8 > top;
    const char* sql = wholeTable ? (party ? "Select ID, Name from TBuy" : "Select ID, PubCode from TPubMain")
                      : party    ? "Select ID, Name from TBuy where ID in (Select value from json_each(?))"
                                 : "Select ID, PubCode from TPubMain where ID in (Select value from json_each(?))";
    TSqliteStatement q;
    if (sqlite3_prepare_v2(db, sql, -1, &q.st, nullptr) != SQLITE_OK)
        return Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    if (!wholeTable) {
        QByteArray list = "[";
        for (const qint64 id : ids) {
            if (list.size() > 1)
                list += ',';
            list += QByteArray::number(id);
        }
        list += ']';
        sqlite3_bind_text(q.st, 1, list.constData(), int(list.size()), SQLITE_TRANSIENT);
    }
    // The names by the keys' positions in `ids`; a key without a row keeps no name (NULL).
    std::vector<TSortValue> names(ids.size());
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(q.st, 0);
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        if (at != ids.end() && *at == id)
            names[size_t(at - ids.begin())] = sortValueOfColumn(q.st, 1);
    }
    if (rc != SQLITE_DONE)
        return Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    for (TGroup& g : groups) {
        const TKeyPart& k = g.key.part[level];
        const auto at = k.kind == 'I' ? std::lower_bound(ids.begin(), ids.end(), k.bits) : ids.end();
        g.order[level] = at != ids.end() && *at == k.bits ? names[size_t(at - ids.begin())] : TSortValue{};
    }
    return {};
}

} // namespace

Result<QString> Statement(int level1Tag, int level2Tag)
{
    const Result<QList<TLevel>> levels = levelsOf(level1Tag, level2Tag);
    if (!levels)
        return Fail(levels.error());
    bool named = false;
    for (const TLevel& l : *levels)
        named = named || l.name != TNameOf::None;
    if (!named) {
        // The deal's own columns lead the statistics index after the result: the database groups
        // them as it reads them.
        const Category* c1 = FindLevel1(level1Tag);
        const Category* c2 = FindLevel2(level2Tag);
        QString select = QStringLiteral("Select ") + levels->at(0).key + QStringLiteral(" as ") + c1->caption;
        QString group = QStringLiteral("1");
        if (levels->size() > 1) {
            select += QLatin1Char(',') + levels->at(1).key + QStringLiteral(" as ") + c2->caption;
            group += QStringLiteral(",2");
        }
        return select + QStringLiteral(",Count(*) as 宗数,Sum(s.Total) as 成交总金额_万") +
               QStringLiteral(",Sum((s.DVPCustTotal+s.PRVCustTotal)) as 服务费_元") +
               QStringLiteral(" from TSaleSuccess s where s.SaleType=1 Group by ") + group + QStringLiteral(" Order by ") +
               group;
    }
    QString keys;
    for (const TLevel& l : *levels)
        keys += l.key + QLatin1Char(',');
    return QStringLiteral("Select ") + keys +
           QStringLiteral("s.Total,(s.DVPCustTotal+s.PRVCustTotal) from TSaleSuccess s where s.SaleType=1");
}

// The deals are read once through the index that holds their keys and amounts and counted here
// by their own keys; each key's name is then looked up once, and the groups of one name are
// added up and put in the database's order of the names. Grouped by name in the statement, the
// database looked up the name of every deal and sorted them all on each count, which grew with
// every season of data.
Result<TRowSet> Count(TDM& dm, int level1Tag, int level2Tag)
{
    const Result<QString> sql = Statement(level1Tag, level2Tag);
    if (!sql)
        return Fail(sql.error());
    const QList<TLevel> levels = *levelsOf(level1Tag, level2Tag);
    bool named = false;
    for (const TLevel& l : levels)
        named = named || l.name != TNameOf::None;
    if (!named)
        return dm.SelectRows(*sql);
    sqlite3* db = NativeHandle(dm);
    if (!db)
        return Fail(QStringLiteral("no database"));

    // The consignor of every lot, from the index that holds it: looking each deal's lot up in the
    // table reads a page of lots a deal. Lot IDs are dense, so the consignors are kept by ID (in a
    // hash only when they are not).
    constexpr qint64 NoConsignor = std::numeric_limits<qint64>::min();
    std::vector<qint64> consignorOfLot;
    QHash<qint64, qint64> consignorOfSparseLot;
    bool viaLot = false;
    for (const TLevel& l : levels)
        viaLot = viaLot || l.viaLot;
    if (viaLot) {
        TSqliteStatement q;
        if (sqlite3_prepare_v2(db, "Select ID, ProvID from TRes", -1, &q.st, nullptr) != SQLITE_OK)
            return Fail(QString::fromUtf8(sqlite3_errmsg(db)));
        std::vector<std::pair<qint64, qint64>> lots;
        int rc;
        while ((rc = sqlite3_step(q.st)) == SQLITE_ROW)
            lots.emplace_back(sqlite3_column_int64(q.st, 0), sqlite3_column_type(q.st, 1) == SQLITE_INTEGER
                                                                 ? sqlite3_column_int64(q.st, 1)
                                                                 : NoConsignor);
        if (rc != SQLITE_DONE)
            return Fail(QString::fromUtf8(sqlite3_errmsg(db)));
        qint64 top = 0;
        for (const auto& [id, prov] : lots)
            top = std::max(top, id);
        const bool dense = top <= 16 * qint64(lots.size()) + 4096;
        if (dense)
            consignorOfLot.assign(size_t(top + 1), NoConsignor);
        for (const auto& [id, prov] : lots) {
            if (dense && id >= 0)
                consignorOfLot[size_t(id)] = prov;
            else
                consignorOfSparseLot.insert(id, prov);
        }
    }
    const auto consignorOf = [&](qint64 lot) {
        if (lot >= 0 && lot < qint64(consignorOfLot.size()))
            return consignorOfLot[size_t(lot)];
        return consignorOfSparseLot.value(lot, NoConsignor);
    };

    std::vector<TGroup> groups;
    const int n = int(levels.size());
    {
        TSqliteStatement q;
        const QByteArray text = sql->toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &q.st, nullptr) != SQLITE_OK)
            return Fail(QString::fromUtf8(sqlite3_errmsg(db)));
        std::unordered_map<TKey, size_t, TKeyHash> byKey;
        byKey.reserve(4096);
        groups.reserve(4096);
        TInterned texts[2], blobs[2];
        qint64 consignor[2] = {NoConsignor, NoConsignor};
        int rc;
        while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
            TKey key;
            for (int i = 0; i < n; ++i) {
                if (!levels.at(i).viaLot) {
                    key.part[i] = keyPartOf(q.st, i, texts[i], blobs[i]);
                    continue;
                }
                // A lot counts under its consignor, a lot that is gone under none.
                consignor[i] = sqlite3_column_type(q.st, i) == SQLITE_INTEGER ? consignorOf(sqlite3_column_int64(q.st, i))
                                                                                : NoConsignor;
                if (consignor[i] != NoConsignor)
                    key.part[i] = {'I', consignor[i]};
            }
            const auto [at, fresh] = byKey.try_emplace(key, groups.size());
            if (fresh) {
                TGroup g;
                g.key = key;
                for (int i = 0; i < n; ++i)
                    if (levels.at(i).name == TNameOf::None)
                        g.values[i] = ColumnValue(q.st, i);
                groups.push_back(std::move(g));
            }
            TGroup& g = groups[at->second];
            ++g.count;
            g.total += sqlite3_column_double(q.st, n);
            g.fees += sqlite3_column_double(q.st, n + 1);
        }
        if (rc != SQLITE_DONE)
            return Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    for (int i = 0; i < n; ++i) {
        if (levels.at(i).name != TNameOf::None) {
            if (const Status named = lookUpNames(db, levels.at(i).name, groups, i); !named)
                return Fail(named.error());
        } else {
            for (TGroup& g : groups)
                g.order[i] = sortValueOf(g.values[i]);
        }
    }

    const auto order = [n](const TGroup& a, const TGroup& b) {
        for (int i = 0; i < n; ++i)
            if (const int c = compareValues(a.order[i], b.order[i]); c != 0)
                return c;
        return 0;
    };
    std::vector<size_t> sorted(groups.size());
    std::iota(sorted.begin(), sorted.end(), size_t(0));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](size_t a, size_t b) { return order(groups[a], groups[b]) < 0; });
    TRowSet out;
    out.fields << FindLevel1(level1Tag)->caption;
    if (levels.size() > 1)
        out.fields << FindLevel2(level2Tag)->caption;
    out.fields << CountColumn << TotalColumn << FeeColumn;
    out.rows.reserve(qsizetype(groups.size()));
    for (size_t i = 0; i < sorted.size();) {
        const TGroup& first = groups[sorted[i]];
        qlonglong count = first.count;
        double total = first.total, fees = first.fees;
        size_t j = i + 1;
        for (; j < sorted.size() && order(groups[sorted[j]], first) == 0; ++j) {
            const TGroup& g = groups[sorted[j]];
            count += g.count;
            total += g.total;
            fees += g.fees;
        }
        QVariantList row;
        row.reserve(n + 3);
        for (int l = 0; l < n; ++l)
            row << (levels.at(l).name == TNameOf::None ? first.values[l] : valueOf(first.order[l]));
        row << count << total << fees;
        out.rows.append(row);
        i = j;
    }
    return out;
}

QString IndicatorCaption(const QString& indicator)
{
    if (indicator == TotalColumn)
        return QStringLiteral("成交总金额(万)");
    if (indicator == FeeColumn)
        return QStringLiteral("服务费(元)");
    return indicator;
}

QString ValueText(const QString& indicator, double value)
{
    return FormatFloat(indicator == CountColumn ? QStringLiteral("0") : QStringLiteral("0.00"), value);
}

const QStringList& LotTypeLongNames()
{
    return ::LotTypeLongNames();
}

QString PreviewTitle(int level1Tag, int level2Tag)
{
    const Category* c1 = FindLevel1(level1Tag);
    const Category* c2 = FindLevel2(level2Tag);
    QString title = QStringLiteral("按[") + (c1 ? c1->caption : QString()) + QLatin1Char(']');
    if (c2 && !c2->field.isEmpty())
        title += QStringLiteral("和[") + c2->caption + QLatin1Char(']');
    return title + QStringLiteral("统计的土地成交信息");
}

QList<ChartPoint> ChartPoints(const TRowSet& rows, bool secondLevel, const QString& indicator)
{
    QList<ChartPoint> points;
    const int valueColumn = rows.fieldIndex(indicator);
    if (valueColumn < 0)
        return points;
    for (const QVariantList& row : rows.rows) {
        ChartPoint p;
        p.label = row.value(0).toString();
        if (secondLevel)
            p.label += row.value(1).toString();
        p.value = RoundHalfAway(row.value(valueColumn).toDouble(), 2);
        points.append(p);
    }
    return points;
}

QList<ChartPoint> CapPoints(const QList<ChartPoint>& points, int limit)
{
    if (limit < 2 || points.size() <= limit)
        return points;
    QList<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&points](int a, int b) { return points.at(a).value > points.at(b).value; });
    QList<bool> kept(points.size(), false);
    for (int i = 0; i < limit - 1; ++i)
        kept[order.at(i)] = true;
    QList<ChartPoint> capped;
    ChartPoint other{OtherLabel, 0};
    for (int i = 0; i < points.size(); ++i) {
        if (kept.at(i))
            capped.append(points.at(i));
        else
            other.value += points.at(i).value;
    }
    other.value = RoundHalfAway(other.value, 2);
    capped.append(other);
    return capped;
}

} // namespace SaleStats
