#pragma once
#include <QString>

// Copies the files the program reads from its folder (help documents, settlement sheet layouts,
// import workbooks) out of the tool into `appDir`, and writes "Help/Produce.doc" from the manual.
// Program files are replaced when this version's differ; the workbooks, which a house may fill
// in or adapt, are written only when missing; a settlement sheet layout is written when missing
// and replaced only while it is byte for byte one that an earlier release delivered (the sums in
// src/settlement/layouts/earlier.sha256): a layout the house edited is kept.
bool WriteDeliveredFiles(const QString& appDir, QString* error);

// The part of the manual that "Help/Produce.doc" holds: the title and the overview of functions.
QString IntroductionHtml(const QString& manualHtml);
