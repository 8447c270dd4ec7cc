#pragma once

// The separation engine's failures below the file renderer. They carry no sentence of their
// own: the text is a generic one naming the kind, shown after the caller's prefix.

#include <QString>

#include <exception>
#include <string>

template <class Kind>
class ZaveSeparationFailure : public std::exception {
public:
    ZaveSeparationFailure(Kind kind, const char* domain, int code)
        : m_kind(kind),
          m_text(std::string("The operation couldn’t be completed. (") + domain + " error " + std::to_string(code) + ".)") {}

    Kind kind() const noexcept { return m_kind; }
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    Kind m_kind;
    std::string m_text;
};
