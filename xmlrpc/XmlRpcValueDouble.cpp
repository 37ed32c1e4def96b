#include "xmlrpc/XmlRpcValueDouble.h"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>

#include "base/XMLNavigator.h"

namespace {

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

double XmlRpcValueDouble::ParseText(std::string_view text) {
    // strtod_l with the C locale reads exactly what atof reads in a C-locale program, whatever
    // locale the process runs in.
    std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, CLocale());
}

bool XmlRpcValueDouble::write(std::string& out) const {
    // Fixed notation can take up to 309 digits before the point.
    char digits[400];
    auto result =
        std::to_chars(digits, digits + sizeof(digits), value_, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        return false;
    }
    out += "<value><double>";
    out.append(digits, result.ptr);
    out += "</double></value>\r\n";
    return true;
}

bool XmlRpcValueDouble::read(XMLNavigator& nav) {
    std::string_view text;
    if (nav.GetElementTextAndLeave(text)) {
        value_ = ParseText(text);
    }
    return true;
}
