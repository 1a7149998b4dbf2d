#pragma once
// Substring search boxes bind what the user typed. The typed text is matched literally: "%" and
// "_" (LIKE's wildcards) and the escape character itself are escaped, so a search for "50%"
// finds "50%" and not every text starting with "50", and a quote is just a quote.
//
//     "Select * from TBuy where Name like ? escape '\\' Order by Code"   bound with LikeContains(text)
//
// LikeEscapeClause is the " escape '\'" that must follow every "like ?" bound with these values.

#include <QString>

inline constexpr char LikeEscapeChar = '\\';
inline const QString LikeEscapeClause = QStringLiteral(" escape '\\'");

// The text with LIKE's special characters escaped (no wildcards added).
QString LikeEscaped(const QString& text);
// "%" + escaped text + "%": rows whose column contains the text anywhere.
QString LikeContains(const QString& text);
// escaped text + "%": rows whose column starts with the text.
QString LikeStartsWith(const QString& text);
