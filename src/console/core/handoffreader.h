#pragma once
// Reading the hand-off files in DisplayWork/ (the display's and the self-selection window's side).
//
// The files come from other windows of this program, but they lie in a folder anyone can write,
// so each is parsed strictly: an ID is a whole number, a file name a plain name that stays inside
// its folder. What does not parse is ignored and never reaches a statement or a path.

#include "paddlechoice.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace HandOffRead {

// File names below AppPath + "DisplayWork/", spelled as the writers spell them.
inline const char* const ModelIDFile = "ModelID.txt";
inline const char* const ParasFile = "Paras.txt";
inline const char* const FJIDFile = "FJID.txt";
inline const char* const FJDocIDFile = "FJDocID.txt";
inline const char* const PMCGFile = "PMCG.txt";
inline const char* const DisplayWorkFile = PaddleChoice::DisplayWorkFile;
inline const char* const HPSelectedFile = PaddleChoice::HPSelectedFile;
inline const char* const AllFiles[] = {ModelIDFile, ParasFile, FJIDFile, FJDocIDFile,
                                       PMCGFile, DisplayWorkFile, HPSelectedFile};

// AppPath + "DisplayWork/" + name.
QString WorkFile(const char* name);

// Reads a hand-off file's lines (GBK). False when it is missing, unreadable or far larger than
// any writer makes it; such a file is treated as not there yet.
bool ReadLines(const QString& fileName, QStringList& lines);

// A whole decimal number inside the 32-bit range; blanks around it are allowed.
std::optional<int> ParseId(const QString& text);

struct ModelUpdate {
    int modelId = 0;
    int lotId = 0;
};
// ModelID.txt: line 1 the template ID, line 2 the lot ID.
std::optional<ModelUpdate> ParseModelID(const QStringList& lines);

// FJID.txt / FJDocID.txt: line 1 a plain file name (resolved in DB/FJImage/ by the caller).
std::optional<QString> ParseFileName(const QStringList& lines);

// PMCG.txt: line 1 an announcement ID.
std::optional<int> ParsePMCG(const QStringList& lines);

struct ParaLine {
    QString placeholder;
    QString value;
};
// Paras.txt: each line split at its first "="; lines without "=" are dropped.
QList<ParaLine> ParseParas(const QStringList& lines);

// DisplayWork.Txt: "INIT" (the idle screen) or an announcement ID.
struct SelectRequest {
    bool init = false;
    int pubId = 0;
};
std::optional<SelectRequest> ParseDisplayWork(const QStringList& lines);

} // namespace HandOffRead
