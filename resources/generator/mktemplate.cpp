// mktemplate OUTPUT SCRIPT...
//
// Builds the template database: a fresh SQLite file on which the scripts run in the order given,
// inside one transaction. A script is SQL text plus two directives, each on a line of its own,
// with paths relative to the script's folder:
//
//   .lines FILE              runs every non-empty line of FILE as exactly one statement, as the
//                            updater reads a tier resource
//   .tsv FILE TABLE COLUMN...  inserts the rows of a tab-separated FILE whose header line names
//                            its columns; the named columns go to the same columns of TABLE
//
// Any failing statement fails the build: the updater skips broken lines, but a template must not
// silently miss rows. The file is written under a temporary name and renamed when complete, so an
// interrupted or failed build never leaves a half template behind.

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Deleter for DatabasePtr, so the connection closes on any early return; build releases it for the
// last close so that close's own result can be checked.
struct DatabaseCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
// Deleter for StatementPtr; a prepare that found only white space or a comment yields null, and
// the pointer is then simply empty.
struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using DatabasePtr = std::unique_ptr<sqlite3, DatabaseCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Reads the whole file in binary mode, so line ends arrive untouched and split strips any carriage
// return; on failure the path is reported and text is left unchanged.
bool readFile(const fs::path &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path.string() << ": cannot read\n";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Keeps empty parts, including a trailing one: "a\n\nb\n" gives "a", "", "b", "". One trailing
// '\r' per part is dropped, so CRLF files read like LF ones.
std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        // For the last part end is npos, which substr takes as "up to the end".
        std::string part(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (!part.empty() && part.back() == '\r')
            part.pop_back();
        parts.push_back(std::move(part));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Whitespace-separated tokens of a directive line, so a path or name containing a space becomes
// two words.
std::vector<std::string> words(const std::string &line)
{
    std::vector<std::string> result;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// True for text made only of spaces, tabs, line ends and semicolons: a line holding just ";"
// counts as blank, both when skipping lines and when checking what follows a statement.
bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n;") == std::string_view::npos;
}

// Doubles any quote inside and wraps the whole in double quotes, so a header name a"b becomes
// "a""b" and reaches SQL as one identifier.
std::string quoted(const std::string &identifier)
{
    std::string result = "\"";
    for (char c : identifier)
        result += c == '"' ? std::string("\"\"") : std::string(1, c);
    return result + "\"";
}

// Runs scripts on a connection it does not own; each failure is printed as file:line: message and
// returned as false, and every caller stops at the first one.
class TemplateBuilder
{
public:
    explicit TemplateBuilder(sqlite3 *db) : m_db(db) {}

    bool execute(const std::string &sql) { return run(sql, "(builder)", 1); }

    // Gathers SQL lines until a line starting with '.', runs them, then the directive, so SQL and
    // directives execute in file order and a directive sees every statement above it.
    bool runScript(const fs::path &path)
    {
        std::string text;
        if (!readFile(path, text))
            return false;
        const std::vector<std::string> lines = split(text, '\n');
        std::string pending;
        // Number of the first line of the gathered block, so errors point into the script.
        int pendingLine = 1;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string &line = lines[i];
            const int number = static_cast<int>(i) + 1;
            // rfind at position 0 only tests whether the line starts with '.'.
            if (line.rfind(".", 0) != 0) {
                if (pending.empty())
                    pendingLine = number;
                pending += line + "\n";
                continue;
            }
            if (!run(pending, path.string(), pendingLine))
                return false;
            pending.clear();
            if (!runDirective(path, number, words(line)))
                return false;
        }
        // Runs the SQL after the last directive, or the whole script when it has none.
        return run(pending, path.string(), pendingLine);
    }

private:
    std::string where(const std::string &file, int line) const
    {
        return file + ":" + std::to_string(line) + ": ";
    }

    bool fail(const std::string &file, int line, const std::string &what) const
    {
        std::cerr << where(file, line) << what << "\n";
        return false;
    }

    // Runs every statement of sql; firstLine is the line of the file where sql starts.
    bool run(const std::string &sql, const std::string &file, int firstLine)
    {
        // Prepare reads one statement from head and moves tail past it; the loop ends at the
        // terminating null.
        const char *tail = sql.c_str();
        while (*tail) {
            const char *head = tail;
            sqlite3_stmt *raw = nullptr;
            const char *start = head + std::strspn(head, " \t\r\n");
            // The reported line is firstLine plus the newlines before the statement's first
            // non-blank character: firstLine 10 with two such newlines gives 12.
            const int line = firstLine + static_cast<int>(std::count(sql.c_str(), start, '\n'));
            if (sqlite3_prepare_v2(m_db, head, -1, &raw, &tail) != SQLITE_OK)
                return fail(file, line, sqlite3_errmsg(m_db));
            StatementPtr statement(raw);
            if (!statement)
                continue; // only white space or a comment was left
            if (!stepToEnd(statement.get()))
                return fail(file, line, sqlite3_errmsg(m_db));
        }
        return true;
    }

    // Discards any result rows; true only when the statement ends with SQLITE_DONE.
    static bool stepToEnd(sqlite3_stmt *statement)
    {
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        return rc == SQLITE_DONE;
    }

    // Paths resolve against the script's folder; .lines takes exactly one argument, .tsv a file, a
    // table and at least one column, and anything else fails.
    bool runDirective(const fs::path &script, int line, const std::vector<std::string> &args)
    {
        const std::string file = script.string();
        if (args[0] == ".lines" && args.size() == 2)
            return runLines(script.parent_path() / args[1]);
        if (args[0] == ".tsv" && args.size() >= 4)
            return importTsv(script.parent_path() / args[1], args[2],
                             std::vector<std::string>(args.begin() + 3, args.end()));
        return fail(file, line, "unknown or malformed directive " + args[0]);
    }

    // Unlike run, each non-blank line is prepared on its own, and text left after its first
    // statement fails the build rather than running.
    bool runLines(const fs::path &path)
    {
        std::string text;
        if (!readFile(path, text))
            return false;
        const std::vector<std::string> lines = split(text, '\n');
        for (size_t i = 0; i < lines.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            if (isBlank(lines[i]))
                continue;
            sqlite3_stmt *raw = nullptr;
            const char *tail = nullptr;
            if (sqlite3_prepare_v2(m_db, lines[i].c_str(), -1, &raw, &tail) != SQLITE_OK)
                return fail(path.string(), number, sqlite3_errmsg(m_db));
            StatementPtr statement(raw);
            // The updater runs each line as one statement: a second one on the line would be lost.
            if (!statement || !isBlank(tail))
                return fail(path.string(), number, "not exactly one statement");
            if (!stepToEnd(statement.get()))
                return fail(path.string(), number, sqlite3_errmsg(m_db));
        }
        return true;
    }

    bool importTsv(const fs::path &path, const std::string &table,
                   const std::vector<std::string> &columns)
    {
        std::string text;
        if (!readFile(path, text))
            return false;
        const std::vector<std::string> lines = split(text, '\n');
        // split yields at least one part, so lines[0] exists even for an empty file.
        const std::vector<std::string> header = split(lines[0], '\t');
        std::vector<size_t> fields;
        std::string names, marks;
        for (const std::string &column : columns) {
            const auto found = std::find(header.begin(), header.end(), column);
            if (found == header.end())
                return fail(path.string(), 1, "no column " + column);
            // fields maps each parameter to its header position: columns b, a against header a, b,
            // c give fields 1, 0.
            fields.push_back(static_cast<size_t>(found - header.begin()));
            names += (names.empty() ? "" : ", ") + quoted(column);
            marks += marks.empty() ? "?" : ", ?";
        }
        // Prepared once and reused for every row.
        const std::string sql = "INSERT INTO " + quoted(table) + " (" + names + ") VALUES (" + marks + ")";
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            return fail(path.string(), 1, sqlite3_errmsg(m_db));
        StatementPtr statement(raw);
        for (size_t i = 1; i < lines.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            // Skips empty lines, including the one after a final newline.
            if (lines[i].empty())
                continue;
            const std::vector<std::string> values = split(lines[i], '\t');
            // Each row must have as many fields as the header, imported or not.
            if (values.size() != header.size())
                return fail(path.string(), number, "expected " + std::to_string(header.size()) + " fields");
            // Bound as text: the column affinity stores identifiers as integers.
            for (size_t c = 0; c < fields.size(); ++c)
                sqlite3_bind_text(statement.get(), static_cast<int>(c) + 1, values[fields[c]].c_str(), -1,
                                  SQLITE_TRANSIENT);
            if (!stepToEnd(statement.get()))
                return fail(path.string(), number, sqlite3_errmsg(m_db));
            // Reset and cleared so the next row starts from fresh bindings.
            sqlite3_reset(statement.get());
            sqlite3_clear_bindings(statement.get());
        }
        return true;
    }

    sqlite3 *m_db;
};

// A failure returns before COMMIT, leaving the transaction uncommitted when DatabasePtr closes the
// connection; main then removes the file.
bool build(const fs::path &output, const std::vector<fs::path> &scripts)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(output.string().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DatabasePtr db(raw);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even on failure, carrying the error message; db
        // closes it either way.
        std::cerr << output.string() << ": " << (db ? sqlite3_errmsg(db.get()) : "cannot open") << "\n";
        return false;
    }
    TemplateBuilder builder(db.get());
    if (!builder.execute("BEGIN"))
        return false;
    for (const fs::path &script : scripts) {
        if (!builder.runScript(script))
            return false;
    }
    // VACUUM cannot run inside a transaction, so it follows COMMIT; releasing the handle lets the
    // result of the close itself decide success.
    return builder.execute("COMMIT") && builder.execute("VACUUM") && sqlite3_close(db.release()) == SQLITE_OK;
}

} // namespace

// Exits with 2 on wrong usage, 1 when the build or the rename fails, 0 once OUTPUT is in place.
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::cerr << "usage: mktemplate OUTPUT SCRIPT...\n";
        return 2;
    }
    const fs::path output = argv[1];
    fs::path partial = output;
    partial += ".part";
    std::error_code ignored;
    // Clears a .part left by an interrupted run, which would otherwise be opened and built upon.
    fs::remove(partial, ignored);
    std::vector<fs::path> scripts(argv + 2, argv + argc);
    if (!build(partial, scripts)) {
        fs::remove(partial, ignored);
        std::cerr << "mktemplate: " << output.string() << " not written\n";
        return 1;
    }
    std::error_code error;
    // The finished template replaces OUTPUT in one rename; if the rename fails the partial file is
    // removed.
    fs::rename(partial, output, error);
    if (error) {
        fs::remove(partial, ignored);
        std::cerr << "mktemplate: " << output.string() << ": " << error.message() << "\n";
        return 1;
    }
    return 0;
}
