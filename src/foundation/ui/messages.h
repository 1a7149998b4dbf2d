#pragma once
// Message boxes with the program's fixed texts and Chinese buttons. Tests install a hook that
// records each message and answers questions, so no modal box blocks an offscreen run.

#include <QString>
#include <functional>

class QWidget;

enum class MsgKind { Info, Warning, Error, Question };

void ShowMessage(const QString& text, QWidget* parent = nullptr);   // plain box, "确定"
void ShowInfo(const QString& text, QWidget* parent = nullptr);
void ShowWarning(const QString& text, QWidget* parent = nullptr);
// A warning box with a title of its own instead of the program's name.
void ShowWarningTitled(const QString& title, const QString& text, QWidget* parent = nullptr);
void ShowError(const QString& text, QWidget* parent = nullptr);
void ShowErrorTitled(const QString& title, const QString& text, QWidget* parent = nullptr);
// A box of `kind` whose details part holds `details` (a path, the system's reason), so the
// message stays short and the cause is still there to read. The hook sees the text only.
void ShowMessageDetailed(MsgKind kind, const QString& text, const QString& details, QWidget* parent = nullptr);
// The error box of a write that failed with the database's `error`: `text` as the window says it,
// unless the database refused the row because its table's IDs are used up, which no retry and
// no connection mends: then "存储数据发生错误！" with that cause.
void ShowSaveFailure(const QString& text, const QString& error, QWidget* parent = nullptr);
// Yes/No question ("是", "否"); true for Yes. `defaultNo` makes No the default button.
bool AskYesNo(const QString& text, QWidget* parent = nullptr, bool defaultNo = false);
// The same question with the warning icon, for a question whose Yes ends something.
bool AskYesNoWarning(const QString& text, QWidget* parent = nullptr, bool defaultNo = false);
// OK/Cancel question ("确定", "取消"); true for OK.
bool AskOkCancel(const QString& text, QWidget* parent = nullptr);

// Every box passes through the hook when one is set: it gets the kind and text and returns the
// answer (ignored for non-questions). Returns the previous hook.
using MessageHook = std::function<bool(MsgKind, const QString&)>;
MessageHook SetMessageHook(MessageHook hook);

// The fixed texts several windows share.
namespace Msg {
inline const QString ReadDataError = QStringLiteral("读取数据发生错误！");
inline const QString ReadDbError = QStringLiteral("读取数据库发生错误！");
inline const QString SaveError = QStringLiteral("存储数据发生错误！");
inline const QString DeleteError = QStringLiteral("删除数据发生错误！");
inline const QString TransError = QStringLiteral("保存数据发生错误，可能与服务器的连接已经断开！");
inline const QString TempFileError = QStringLiteral("安装路径下生成临时文件发生错误，确认您有系统的写入权限！");
inline const QString ExcelError = QStringLiteral("系统不能连接到Excel,请确认Excel是否安装！");
// Said instead of going on with default parameters (an empty password, no fees) while the
// parameter row cannot be read.
inline const QString ParaUnreadable =
    QStringLiteral("系统参数读取失败，不能进行此项操作！请在“系统参数设置”中检查并重新保存系统参数。");
// A window for the audience's screen asked for without a second screen.
inline const QString NoScreen2 = QStringLiteral("对不起无法启用您选择的显示设备，请确保相应的显示设备与显示器的\n"
                                                "正常连接后再启用");
}
