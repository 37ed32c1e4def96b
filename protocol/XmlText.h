#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Escapes a text for an XML element: "&", "<" and ">" become entities and a carriage return
// becomes "&#13;" (a raw CR LF CR LF inside a text would end the document early at the peer).
// Quotes pass unchanged.
void EscapeXmlText(std::string& text);

// The same, appended to out without touching the source text.
void AppendEscapedXmlText(std::string& out, std::string_view text);

// The length of the text once escaped, without escaping it.
size_t EscapedXmlTextSize(std::string_view text);

// Decodes the entities the peers write into texts. First "&#13;" and "&#10;" become CR and LF;
// then, in this order, "&amp;", "&lt;", "&gt;", "&amp" and "&lt" are replaced, each one as if
// repeated from the start of the text until it no longer occurs. So "&amp;lt;" reads as "<" and
// "&amp;amp;" as "&". Other entities stay as they are. Runs in time linear in the text's length.
void UnescapeXmlText(std::string& text);
