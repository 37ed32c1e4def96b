#pragma once

#include <istream>
#include <ostream>
#include <string>

// Texts from the exchange (display names, dialog parties, names in the history) may carry HTML
// character references: &name; for the named entities of HTML 4.01, &#ddd; and &#xhh;.

// Copies input to output and replaces each complete reference by its character in UTF-8 (a
// numeric one read by the reader of XML texts, with "X" marking hexadecimal as well as "x"). A
// named reference the table lacks (names are case-sensitive) and a named reference that never gets
// its ";" stay as they are; an unfinished numeric reference is dropped. A number that is no Unicode
// scalar value gives U+FFFD.
void DecodeEntityStream(std::istream& input, std::ostream& output);

// Decodes the references of input into output as valid UTF-8 without NUL characters: byte
// sequences that are not UTF-8 become U+FFFD, NULs are left out. False, with output set to input
// unchanged, when the decoded text is empty.
bool DecodeHtmlEntities(const std::string& input, std::string& output);
