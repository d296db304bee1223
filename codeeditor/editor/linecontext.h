#pragma once

class QString;

// Whether the column of the line lies inside a string or character literal
// or a comment of C-like text, reading the line from its start: quotes with
// backslash escapes, "//" to the line end, and "/*" up to "*/".
bool insideStringOrComment(const QString& line, int column);

// Whether a character at the column of the line is escaped: an odd run of
// backslashes stands right before it.
bool escapedAt(const QString& line, int column);
