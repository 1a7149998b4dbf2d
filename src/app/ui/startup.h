#pragma once
// The program's start-up order, from the program folder to the shown console:
//   the single-copy lock, the splash, the data module (it opens the database or the program
//   ends after its message), the conversion of an old stored password, then the console.
// main() only makes the application and runs a session; tests run one with the message boxes
// replaced.

#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class TDM;
class TfrmMainPM;

struct StartupOptions {
    QString programFolder;   // empty: the folder of the running program
    bool showSplash = true;
    // Called with the data module before it opens the database (tests inject conditions).
    std::function<void(TDM&)> beforeOpen;
};

// The lock file in the program folder that keeps a second copy from starting: two consoles
// would fight over the database and the hand-off folder.
QString ProgramLockFileName();

class ProgramSession {
public:
    ProgramSession();
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // Runs the start-up. False when the program must end (exit code 0); the reason was shown.
    bool Start(const StartupOptions& options = {});
    TfrmMainPM* Console() const { return m_console; }
    // The details of the failure message (the file and the system's reason); empty otherwise.
    QString FailureDetails() const { return m_failureDetails; }

private:
    bool fail(const QString& text, const QString& details, bool detailed);

    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<TDM> m_dm;
    TDM* m_previousDM = nullptr;
    TfrmMainPM* m_console = nullptr;
    QString m_failureDetails;
};

// Messages of the start-up.
inline const char* const MsgProgramAlreadyRunning = "拍卖现场管理系统已经在运行，不能同时运行两个！";
inline const char* const MsgProgramFolderNotWritable = "程序文件夹不能写入：%1\n%2";
inline const char* const MsgPasswordNotConverted =
    "管理密码未能转换为新的保存方式，原管理密码仍然有效。";
