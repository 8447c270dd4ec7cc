#pragma once

#include <exception>

// The three standard file errors of lesson readers and writers. They carry no sentence:
// each calling screen shows its own.
class ZaveLessonFileError : public std::exception {
public:
    enum class Code { fileReadCorruptFile, fileReadTooLarge, fileWriteUnknown };

    explicit ZaveLessonFileError(Code code) : m_code(code) {}

    Code code() const noexcept { return m_code; }
    const char* what() const noexcept override {
        switch (m_code) {
        case Code::fileReadCorruptFile: return "fileReadCorruptFile";
        case Code::fileReadTooLarge: return "fileReadTooLarge";
        case Code::fileWriteUnknown: return "fileWriteUnknown";
        }
        return "fileError";
    }

    bool operator==(const ZaveLessonFileError& other) const { return m_code == other.m_code; }

private:
    Code m_code;
};
