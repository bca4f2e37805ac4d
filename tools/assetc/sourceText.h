// Reading the text sources under assets/: lines with their numbers, words,
// numbers in decimal or hex, and errors that name the file, the line and
// the limit that was broken.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetc {

// A broken limit in a source file. line 0 means the file as a whole,
// column 0 the line as a whole.
class AssetError : public std::runtime_error {
public:
    AssetError(const std::string& file, int line, const std::string& message, int column = 0);
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    int column() const { return column_; }
    // "file:line:column: message", the form compilers use, so editors can
    // jump to it.
    std::string describe() const;

private:
    std::string file_;
    int line_;
    int column_;
};

// Every fault of a source that goes on past its first: it reads as the
// first (its line, column and message), and faults() holds them all in
// the order of the file.
class AssetFaults : public AssetError {
public:
    explicit AssetFaults(std::vector<AssetError> faults);
    const std::vector<AssetError>& faults() const { return faults_; }

private:
    std::vector<AssetError> faults_;
};

// Gathers the faults of a source's lines, so a compiler checks the next
// line after a broken one and reports them all together.
class FaultList {
public:
    // Runs one line's (or the whole file's) check; a fault it throws is
    // kept, and the compiler goes on. True when the check passed.
    template <class Check> bool check(Check&& lineCheck) {
        try {
            lineCheck();
            return true;
        } catch (const AssetError& fault) {
            faults_.push_back(fault);
            return false;
        }
    }
    bool empty() const { return faults_.empty(); }
    // Throws the faults kept so far, if any.
    void throwAny() const;

private:
    std::vector<AssetError> faults_;
};

struct SourceLine {
    int number;                     // 1-based
    std::string text;               // without the line end
    std::vector<std::string> words; // split at blanks, "#" to the end dropped
};

class SourceFile {
public:
    static SourceFile load(const std::filesystem::path& path);
    static SourceFile fromText(std::string name, const std::string& text);

    const std::string& name() const { return name_; }
    // Every line as written, comments and blank lines included.
    const std::vector<SourceLine>& lines() const { return lines_; }
    // The lines that hold words, for sources with comments.
    std::vector<SourceLine> contentLines() const;

    [[noreturn]] void fail(int line, const std::string& message) const;
    // At a character of the line, its column counted from 1.
    [[noreturn]] void failAt(int line, std::size_t column, const std::string& message) const;

private:
    std::string name_;
    std::vector<SourceLine> lines_;
};

// An integer word: decimal, or hex with a 0x prefix. Fails on the source
// line when the word is not a number or lies outside [low, high].
long parseInteger(const SourceFile& file, const SourceLine& line, const std::string& word, long low,
                  long high, const std::string& what);

// A word of exactly two hex digits, the form of stored bytes.
std::uint8_t parseHexByte(const SourceFile& file, const SourceLine& line, const std::string& word,
                          const std::string& what);

} // namespace assetc
