#pragma once
// The registration editor's side of the paddle self-selection on the second screen. The editor
// writes the announcement's ID to DisplayWork/DisplayWork.Txt, the self-selection window answers
// with the chosen paddle in DisplayWork/HPSelected.txt, and the editor sends "INIT" when it closes.
//
// Several editors may be open; only the one that started the running selection reads the answer
// and sends "INIT", so a bidder's choice never lands in another bidder's registration and one
// editor's close does not blank the screen another bidder is choosing on.

#include "result.h"

#include <QString>
#include <optional>

class TDM;

namespace PaddleChoice {

// File names below AppPath + "DisplayWork/", spelled once for every reader and writer.
inline constexpr char DisplayWorkFile[] = "DisplayWork.Txt";
inline constexpr char HPSelectedFile[] = "HPSelected.txt";

QString DisplayWorkPath();
QString HPSelectedPath();

// What the answer file held.
enum class TAnswer {
    None,       // no answer (yet), or this editor does not own the selection
    Accepted,   // `paddle` is a free, enabled paddle of the announcement
    Rejected    // the file held something else; it was removed and nothing taken
};

} // namespace PaddleChoice

// One per editor.
class TPaddleSelfSelect {
public:
    TPaddleSelfSelect();
    ~TPaddleSelfSelect();
    TPaddleSelfSelect(const TPaddleSelfSelect&) = delete;
    TPaddleSelfSelect& operator=(const TPaddleSelfSelect&) = delete;

    // Removes an answer left over from an earlier run, unless a selection of another editor is
    // running (the answer would be that bidder's).
    static void RemoveLeftOverAnswer();

    // Starts a selection for announcement `pubId`: this editor owns it from now on (an editor that
    // owned it before no longer does). A request file that cannot be written is logged only.
    void Start(int pubId);
    bool Owns() const;
    // Some editor's selection is running.
    static bool Running();

    // The answer, when this editor owns the selection and the answer file is there: it is read
    // and removed, and the paddle is taken only when it is a whole number that is enabled and
    // free in the announcement.
    PaddleChoice::TAnswer TakeAnswer(TDM& dm, QString* paddle);

    // The editor closes: when it owns the selection, "INIT" returns the second screen to its idle
    // picture, and the selection ends.
    void Finish();

private:
    int m_pubId = -1;
};
