/*
 * Fills a new database with example screen templates and document templates inside one
 * transaction. Each screen in screenSpecs becomes a FaceModelStore row, and the id that row
 * receives names two files in DB/ModelFile: "<id>.TXT" with the text items and "<id>.JPG" with the
 * painted background. Each document in docSpecs is written in a small line markup, turned into
 * HTML by paragraphs, parsed into a QTextDocument and stored as RichDocIO bytes in a
 * WordModelStore row. WriteStarterTemplates wraps both passes in BeginTrans/CommitTrans and rolls
 * back when either pass fails.
 */
#include "starter.h"

#include "facemodelfile.h"
#include "facemodelstore.h"
#include "richdoc.h"
#include "uDM.h"
#include "wordmodelstore.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QTextDocument>

namespace {

// ---------------------------------------------------------------------------------------------
// Screen templates
//
// Each template uses only the placeholders that the console sends with its step, so the audience
// never sees one unfilled: the opening and pushed general steps carry the date, the organiser and
// the sale's names, a pushed lot step adds the lot, bidding carries the lot and the prices, the
// hammer the paddle and amounts, the no-sale the date and the lot type. The display adds the
// lot's money unit ("[<竟价单位>]") to any of them. Names that may be long (the meeting's, the
// organiser's, the lot's) stand on a line of their own, most of them centred, where the display
// fits them to the screen's width.

constexpr int ScreenW = 1024;
constexpr int ScreenH = 768;

// Positions and sizes are in pixels and points on the 1024×768 screen. Brace initialisers fill the
// fields in declaration order: text, top, size, then optionally bold, left and color.
struct TextSpec {
    const char* text;
    int top;
    int size;
    bool bold = false;
    int left = -1;          // -1: centred on the screen
    // Only the RGB bits matter, because QColor::fromRgb ignores any alpha in a QRgb.
    QRgb color = 0xffffff;
};

// step is stored as the row's ModelType: 0 is the opening screen, 1 to 3 the general steps, 4 the
// lot, 5 bidding, 6 no-sale, 7 hammer and 8 the interval. Two specs share step 5.
struct ScreenSpec {
    const char* name;
    int step;
    QRgb top, bottom;           // background gradient
    QList<TextSpec> texts;
    QRect picture;              // empty: no picture area
};

int winColor(QRgb rgb)
{
    return FaceModelFile::ColorToWin(QColor::fromRgb(rgb));
}

TDisplayText item(const TextSpec& t)
{
    // A centred item (left = -1) is placed at x 0 with HShowCenter set, so the display itself
    // positions the line.
    TDisplayText d = TDisplayText::NewItem(t.left < 0 ? 0 : t.left, t.top);
    d.Text = QString::fromUtf8(t.text);
    // A size of 40 or more picks 黑体, and 28 or more adds a black shadow. For example, a 44-point
    // title gets 黑体 with a shadow, while a 26-point rule line gets 宋体 without one.
    d.FontName = t.size >= 40 ? QStringLiteral("黑体") : QStringLiteral("宋体");
    d.FontSize = t.size;
    d.FontBold = t.bold;
    d.FontColor = winColor(t.color);
    d.UseShadow = t.size >= 28;
    d.ShadowColor = 0;
    d.HShowCenter = t.left < 0;
    d.Selected = false;
    return d;
}

QImage background(const ScreenSpec& s)
{
    QImage img(ScreenW, ScreenH, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, ScreenH);
    g.setColorAt(0.0, QColor::fromRgb(s.top));
    g.setColorAt(1.0, QColor::fromRgb(s.bottom));
    p.fillRect(img.rect(), g);
    // A light band under the title and a thin frame give the screen its shape without any text.
    p.fillRect(QRect(0, 150, ScreenW, 4), QColor(255, 255, 255, 90));
    p.setPen(QPen(QColor(255, 255, 255, 60), 3));
    p.drawRect(QRect(16, 16, ScreenW - 32, ScreenH - 32));
    if (!s.picture.isEmpty()) {
        p.setPen(QPen(QColor(255, 255, 255, 110), 2));
        p.fillRect(s.picture, QColor(0, 0, 0, 50));
        // The frame is drawn 4 px outside the picture area. For QRect(580, 250, 380, 450) it
        // starts at (576, 246) and is 388×458.
        p.drawRect(s.picture.adjusted(-4, -4, 4, 4));
    }
    return img;
}

const QRgb Gold = 0xffd75e;

QList<ScreenSpec> screenSpecs()
{
    const QRgb blueTop = 0x0d3a78, blueBottom = 0x041630;
    const QRgb redTop = 0x8a1010, redBottom = 0x3a0505;
    const QRgb greyTop = 0x3c4450, greyBottom = 0x15181d;
    // An empty {} for the picture is a null QRect, which isEmpty() treats as "no picture area".
    // For example, {"[<主办单位名称>]", 60, 40, true, -1, Gold} is a bold, centred, gold 40-point line
    // at top 60.
    return {
        {"示例-系统名称", 0, redTop, redBottom,
         {{"[<主办单位名称>]", 60, 40, true, -1, Gold},
          {"[<拍卖会名称>]", 300, 44, true},
          {"[<当前日期>]", 600, 28}}, {}},
        {"示例-承办信息", 1, blueTop, blueBottom,
         {{"承 办 信 息", 60, 44, true, -1, Gold},
          {"承办单位：[<主办单位名称>]", 240, 28, false, 120},
          {"地    址：[<主办单位地址>]", 320, 28, false, 120},
          {"开户银行：[<开户银行>]", 400, 28, false, 120},
          {"银行帐号：[<银行帐号>]", 480, 28, false, 120},
          {"[<当前日期>]", 640, 24}}, {}},
        {"示例-拍卖纪律", 2, blueTop, blueBottom,
         {{"拍 卖 纪 律", 60, 44, true, -1, Gold},
          {"一、竞买人凭号牌应价，应价一经报出不得撤回。", 220, 26, false, 100},
          {"二、请勿代他人举牌，号牌不得转借。", 290, 26, false, 100},
          {"三、拍卖进行中请保持安静，手机调至静音。", 360, 26, false, 100},
          {"四、竞买人之间不得恶意串通，扰乱拍卖秩序。", 430, 26, false, 100},
          {"五、落槌成交后，买受人应当场签署成交确认书。", 500, 26, false, 100},
          {"[<主办单位名称>]", 640, 24}}, {}},
        {"示例-拍卖规则", 3, blueTop, blueBottom,
         {{"拍 卖 规 则", 60, 44, true, -1, Gold},
          {"一、拍卖采用增价方式，由拍卖师报出起拍价。", 220, 26, false, 100},
          {"二、每次加价不得低于公布的增价幅度。", 290, 26, false, 100},
          {"三、最高应价经拍卖师三次报价无人加价即落槌成交。", 360, 26, false, 100},
          {"四、无人应价或未达保留价的拍品流拍。", 430, 26, false, 100},
          {"五、买受人按成交价支付佣金，具体比例见拍卖公告。", 500, 26, false, 100},
          {"[<拍卖会名称>]", 640, 24}}, {}},
        // The lot's name has a line of its own across the screen, above the picture: a long
        // name beside the picture would go under it.
        {"示例-拍品资料", 4, blueTop, blueBottom,
         {{"拍 品 资 料", 60, 44, true, -1, Gold},
          {"[<拍品名称>]", 170, 28, true},
          {"第[<交易序号>]号拍品", 260, 32, true, 60},
          {"编码：[<拍品编码>]", 340, 26, false, 60},
          {"类型：[<拍品类型>]", 400, 26, false, 60},
          {"数量：[<数量>][<单位>]", 460, 26, false, 60},
          {"公告：[<公告号>]", 520, 26, false, 60}},
         QRect(580, 250, 380, 450)},
        // Every amount shows its unit: the console sends bare figures, in 万元 or in 元 by lot.
        {"示例-竞价", 5, blueTop, blueBottom,
         {{"竞 价 进 行 中", 50, 44, true, -1, Gold},
          {"第[<交易序号>]号  [<拍品编码>]", 180, 30, true, 80},
          {"[<拍品名称>]", 240, 30},
          {"起拍价：[<起拍价>][<竟价单位>]", 330, 28, false, 80},
          {"增价幅度：[<增价幅度>][<竟价单位>]", 390, 28, false, 80},
          {"当前最高价（[<竟价单位>]）：[<总价>]", 480, 44, true, 80, Gold},
          {"号牌：[<号牌>]", 580, 44, true, 80, Gold}}, {}},
        {"示例-竞价（带图片）", 5, blueTop, blueBottom,
         {{"竞 价 进 行 中", 50, 44, true, -1, Gold},
          {"[<拍品名称>]", 170, 28, true},
          {"第[<交易序号>]号  [<拍品编码>]", 260, 26, true, 60},
          {"起拍价：[<起拍价>][<竟价单位>]", 320, 26, false, 60},
          {"增价幅度：[<增价幅度>][<竟价单位>]", 380, 26, false, 60},
          {"当前价（[<竟价单位>]）：", 450, 28, true, 60, Gold},
          {"[<总价>]", 500, 40, true, 60, Gold},
          {"号牌：[<号牌>]", 590, 36, true, 60, Gold}},
         QRect(620, 250, 340, 450)},
        {"示例-流拍", 6, greyTop, greyBottom,
         {{"流    拍", 220, 72, true, -1, 0xd0d6de},
          {"本件[<拍品类型>]拍品无人应价或未达保留价", 420, 30},
          {"[<当前日期>]", 600, 24}}, {}},
        {"示例-成交", 7, redTop, redBottom,
         {{"成    交", 120, 72, true, -1, Gold},
          {"恭喜[<号牌>]号竞买人", 320, 40, true},
          {"成交价：[<成交价>][<竟价单位>]", 430, 40, true, -1, Gold},
          {"[<当前日期>]", 620, 24}}, {}},
        {"示例-中场提示", 8, greyTop, greyBottom,
         {{"中 场 休 息", 220, 60, true, -1, Gold},
          {"[<拍卖会名称>]稍后继续，请竞买人不要离场", 420, 30},
          {"[<主办单位名称>]", 600, 24}}, {}},
    };
}

// The row is saved first because its id is the base name of both files. If a file cannot be
// written, the error goes back with false and the caller rolls the row back.
bool writeScreenTemplates(TDM& dm, const QString& appDir, QString* error)
{
    const QString folder = QDir(appDir).filePath(QStringLiteral("DB/ModelFile"));
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    for (const ScreenSpec& s : screenSpecs()) {
        TFaceModelRow row;
        row.ModelName = QString::fromUtf8(s.name);
        row.ModelType = s.step;
        // IncludePIC is 1 and Pic is set only when the spec has a non-empty picture rectangle.
        row.IncludePIC = s.picture.isEmpty() ? 0 : 1;
        if (!s.picture.isEmpty())
            row.Pic = s.picture;
        const Result<int> id = FaceModelStore::SaveRow(dm, row);
        if (!id) {
            *error = id.error();
            return false;
        }
        QList<TDisplayText> items;
        for (const TextSpec& t : s.texts)
            items.append(item(t));
        QString why;
        if (!FaceModelFile::Save(QStringLiteral("%1/%2.TXT").arg(folder).arg(*id), items, &why)) {
            *error = why;
            return false;
        }
        // The background goes through QSaveFile, so a failed JPG encode or commit leaves no
        // partial file under the id's name.
        QSaveFile jpg(QStringLiteral("%1/%2.JPG").arg(folder).arg(*id));
        if (!jpg.open(QIODevice::WriteOnly) || !background(s).save(&jpg, "JPG") || !jpg.commit()) {
            *error = QStringLiteral("%1: %2").arg(jpg.fileName(), jpg.errorString());
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Document templates
//
// Written as lines: "# " a centred title, "> " a right-aligned line, "| a | b |" a table row,
// anything else a paragraph. Placeholders stand as the generators fill them, each in one run of
// text, and every template is for every lot type ("其他").

QString paragraphs(const QStringList& lines)
{
    // The body sets 宋体 12 pt as the default. Centred titles override it with 黑体 20 pt, followed by
    // an empty paragraph as spacing.
    QString html = QStringLiteral("<html><body style=\"font-family:'宋体'; font-size:12pt;\">");
    bool inTable = false;
    for (const QString& line : lines) {
        // Consecutive "|" lines share one table. The first one opens it, and the next line that is
        // not a row closes it.
        if (line.startsWith(u'|')) {
            if (!inTable)
                html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\" "
                                       "style=\"border-collapse:collapse;\">");
            inTable = true;
            html += QStringLiteral("<tr>");
            // Drops the first and last character, then splits on "|". For example, "| 数量 |
            // [<数量>][<单位>] |" becomes " 数量 " and " [<数量>][<单位>] ", and trimming gives the two
            // cells.
            const QStringList cells = line.mid(1, line.size() - 2).split(u'|');
            for (const QString& c : cells)
                html += QStringLiteral("<td>%1</td>").arg(c.trimmed().toHtmlEscaped());
            html += QStringLiteral("</tr>");
            continue;
        }
        if (inTable) {
            html += QStringLiteral("</table>");
            inTable = false;
        }
        // The marker is cut before the text is escaped: escaped first, "> " is "&gt; ", and
        // cutting two characters then leaves "t; " in front of the line.
        if (line.startsWith(QStringLiteral("# ")))
            html += QStringLiteral("<p align=\"center\" style=\"font-family:'黑体'; font-size:20pt; font-weight:bold;\">"
                                   "%1</p><p></p>").arg(line.mid(2).toHtmlEscaped());
        else if (line.startsWith(QStringLiteral("> ")))
            html += QStringLiteral("<p align=\"right\">%1</p>").arg(line.mid(2).toHtmlEscaped());
        else if (line.isEmpty())
            html += QStringLiteral("<p></p>");
        else
            html += QStringLiteral("<p style=\"line-height:150%; white-space:pre-wrap;\">%1</p>").arg(line.toHtmlEscaped());
    }
    // Closes a table that runs to the last line, which the "ServerCust" template does not but
    // others could.
    if (inTable)
        html += QStringLiteral("</table>");
    return html + QStringLiteral("</body></html>");
}

struct DocSpec {
    const char* name;
    TDocKind kind;
    QStringList lines;
};

QList<DocSpec> docSpecs()
{
    // Turns UTF-8 string literals into a QStringList, so each template can be written as one brace
    // list.
    auto L = [](std::initializer_list<const char*> l) {
        QStringList out;
        for (const char* s : l)
            out << QString::fromUtf8(s);
        return out;
    };
    return {
        {"示例-最高报价确认书", TDocKind::HighPrice,
         L({"# 最高报价确认书",
            "公告号：[<公告号>]",
            "[<主办单位名称>]于[<拍卖日期>]在[<拍卖地点>]举行的拍卖会上，第[<拍卖序号>]号拍品经公开竞价，现场最高报价如下：",
            "| 拍品编码 | [<拍品编码>] |",
            "| 拍品名称 | [<拍品名称>] |",
            "| 数量 | [<数量>][<单位>] |",
            "| 最高应价 | [<最高应价>] |",
            "| 最高应价号牌 | [<最高应价号牌>] |",
            "| 最高应价人 | [<最高应价人>] |",
            "",
            "最高应价人确认以上报价属实。本确认书一式两份，拍卖人与最高应价人各执一份。",
            "",
            "拍卖主持人：[<拍卖主持人>]            监督机构：[<监督机构>]",
            "最高应价人（签字）：                  监督人：[<监督人>]",
            "> [<主办单位名称>]",
            "> [<当前日期>]"})},
        {"示例-成交确认书", TDocKind::SaleEnsure,
         L({"# 成交确认书",
            "交易单号：[<交易单号>]",
            "买受人（竞得人）：[<竞得人>]    号牌：[<号牌>]",
            "委托人（提供方）：[<提供方>]",
            "[<主办单位名称>]于[<拍卖日期>]在[<拍卖地点>]举行的拍卖会（公告号：[<公告号>]）上，买受人以号牌[<号牌>]竞得下列拍品，经双方确认如下：",
            "| 拍品编码 | [<拍品编码>] |",
            "| 拍品名称 | [<拍品名称>] |",
            "| 数量 | [<数量>][<单位>] |",
            "| 起拍价 | [<起始总价>] |",
            "| 成交价 | [<成交总价>] |",
            "| 成交价（大写） | [<成交总价大写>] |",
            "| 买受人佣金 | [<竞买人佣金比例>]，计[<竞买人佣金金额>]元（大写：[<竞买人佣金金额大写>]元） |",
            "",
            "一、买受人应自本确认书签订之日起在约定期限内付清成交价款及佣金，付清后办理拍品交接。",
            "二、买受人逾期未付清价款的，按拍卖规则及国家有关规定承担责任。",
            "三、本确认书一式三份，拍卖人、买受人、委托人各执一份，自双方签字盖章之日起生效。",
            "",
            "拍卖人：[<主办单位名称>]（盖章）        买受人（签字）：",
            "地址：[<主办单位地址>]",
            "开户银行：[<开户银行>]    帐号：[<银行帐号>]",
            "> 签订日期：[<合同签订日期>]"})},
        {"示例-竞买资格确认书", TDocKind::RegisterNotice,
         L({"# 竞买资格确认书",
            "[<报名人>]：",
            "您已报名参加[<主办单位名称>]举办的拍卖会（公告号：[<公告号>]，[<公告标题>]），经审核，您具备竞买资格，现予确认。",
            "| 竞买号牌 | [<号牌>] |",
            "| 竞买拍品 | [<拍品编码>] [<拍品名称>] |",
            "| 拍卖日期 | [<拍卖日期>] |",
            "| 拍卖地点 | [<拍卖地点>] |",
            "",
            "请凭本确认书及有效身份证件于拍卖日准时到场，领取号牌参加竞买。号牌仅限本人使用，不得转借。",
            "",
            "> [<主办单位名称>]（盖章）",
            "> [<当前日期>]"})},
        {"示例-服务费收缴核算单", TDocKind::ServerCust,
         L({"# 服务费收缴核算单",
            "| 缴款单位 | [<缴款单位>] |",
            "| 公告号 | [<公告号>] |",
            "| 拍品编码 | [<拍品编码>] |",
            "| 拍品名称 | [<拍品名称>] |",
            "| 成交金额 | [<成交金额>] |",
            "| 成交金额（大写） | [<成交金额大写>] |",
            "| 应缴服务费 | [<缴纳金额>] |",
            "| 应缴服务费（大写） | [<缴纳金额大写>] |",
            "",
            "收款单位：[<主办单位名称>]",
            "开户银行：[<开户银行>]    帐号：[<银行帐号>]",
            "",
            "经办人：                复核：",
            "> [<当前日期>]"})},
    };
}

bool writeDocumentTemplates(TDM& dm, QString* error)
{
    for (const DocSpec& s : docSpecs()) {
        QTextDocument doc;
        doc.setHtml(paragraphs(s.lines));
        // An empty byte array is treated as failure. error is handed to Write, which is the only
        // place the message can come from here.
        const QByteArray bytes = RichDocIO::Write(RichDocIO::FromTextDocument(doc), error);
        if (bytes.isEmpty())
            return false;
        TWordModelRow row;
        row.ModelName = QString::fromUtf8(s.name);
        // UseType carries the document kind. ResType AnyResType makes the template apply to every
        // lot type, and NowUse = 1 marks it as in use.
        row.UseType = int(s.kind);
        row.ResType = WordModelStore::AnyResType;
        row.NowUse = 1;
        row.ModelContent = bytes;
        const Result<int> id = WordModelStore::Save(dm, row);
        if (!id) {
            *error = id.error();
            return false;
        }
    }
    return true;
}

} // namespace

// error must not be null, because every failure path writes to it. Screens go first and documents
// second; a failure in either rolls back every row saved so far. A failed commit is reported but
// not rolled back here.
bool WriteStarterTemplates(TDM& dm, const QString& appDir, QString* error)
{
    QString why;
    if (!dm.BeginTrans(&why)) {
        *error = why;
        return false;
    }
    if (!writeScreenTemplates(dm, appDir, error) || !writeDocumentTemplates(dm, error)) {
        dm.RollbackTrans();
        return false;
    }
    if (!dm.CommitTrans(&why)) {
        *error = why;
        return false;
    }
    return true;
}
