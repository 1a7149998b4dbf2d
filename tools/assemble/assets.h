#pragma once
#include <QString>
// Writes the pictures and style files the program reads from its folder, when missing.
bool WriteDeliveredAssets(const QString& appDir, QString* error);
