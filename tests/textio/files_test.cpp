// File naming, input files read by fixed-layout fields, output files.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "textio/files.hpp"

namespace oilgem::textio {
namespace {

namespace fs = std::filesystem;

// Each test gets its own fresh directory under the system temp directory, removed again in
// TearDown, so tests never see each other's files; the helpers write and read raw bytes so CR and
// LF reach the file and the expectations unchanged.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random_device draws in the name make it unlikely that runs at the same time share a
        // directory; create_directories throws if the directory cannot be made, which fails the
        // test before it starts.
        dir_ = fs::temp_directory_path() / ("oilgem_textio_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string put(const std::string& name, const std::string& bytes) const {
        // Binary mode writes CR LF pairs as given; the temporary ofstream is flushed and closed at
        // the end of this statement, so the bytes are on disk before the caller opens the path.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    static std::string bytes_of(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Returns the code of a FileError thrown by f, or 0 when f returns normally; any other
    // exception is not caught here and fails the test.
    static int error_code_of(const std::function<void()>& f) {
        try {
            f();
        } catch (const FileError& e) {
            return e.code();
        }
        return 0;
    }

    fs::path dir_;
};

TEST(FileName, PrefixCutTrimmedAndPlacedLiterally) {
    const std::string p98(98, 'p');
    struct Case {
        std::string prefix, name, expected;
    };
    // Worked case: p98 + "  qq" is 102 characters; the prefix is cut to 100, leaving p98 and two
    // blanks, and those trailing blanks are trimmed, giving p98. Leading blanks of the prefix and
    // blanks in the name are kept, and no separator is added ("run" gives "runmatch.txt").
    const Case cases[] = {
        {"", "input_vec.txt", "input_vec.txt"},
        {"out/   ", "match.txt", "out/match.txt"},
        {"  run/", "match.txt", "  run/match.txt"},
        {"run", "match.txt", "runmatch.txt"},
        {"     ", "a.txt", "a.txt"},
        {std::string(150, 'q'), "a.txt", std::string(100, 'q') + "a.txt"},
        {p98 + "  qq", "a.txt", p98 + "a.txt"},
        {"dir/", " b.txt", "dir/ b.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(file_name(c.prefix, c.name), c.expected) << c.prefix;
}

TEST(FileErrorTest, CarriesCodeFileAndDetail) {
    // The expectations fix kErrConversion at 64 and require what() to carry the code, the file and
    // the detail text.
    const FileError e(kErrConversion, "x/input_vec.txt", "line 3");
    EXPECT_EQ(e.code(), 64);
    EXPECT_EQ(e.file(), "x/input_vec.txt");
    const std::string what = e.what();
    EXPECT_NE(what.find("64"), std::string::npos);
    EXPECT_NE(what.find("x/input_vec.txt"), std::string::npos);
    EXPECT_NE(what.find("line 3"), std::string::npos);
}

TEST_F(FilesTest, ReadsFlagsAndRealsOnePerLine) {
    struct Case {
        std::string name, bytes;
        std::vector<std::int64_t> ints;   // expected with ints(1, 4)
        std::vector<double> reals;        // expected with reals(1, 14, 9)
    };
    // Each case reads the same bytes twice: integers in columns 1 to 4, and reals in columns 1 to
    // 14 with 9 implied decimals, so a real written without a point is scaled by 1e-9 ("  12"
    // reads 12e-9). "12  " shows that trailing blanks in a field do not add digits.
    const std::vector<Case> cases = {
        // "    1" has its 1 in column 5: outside a width-4 field, inside a width-14 one.
        {"LF lines", "  12\n12  \n    1\n", {12, 12, 0}, {12e-9, 12e-9, 1e-9}},
        {"CR LF lines", "   1\r\n  -3\r\n0\r\n", {1, -3, 0}, {1e-9, -3e-9, 0.0}},
        {"last line without line end", "1\n2", {1, 2}, {1e-9, 2e-9}},
        {"blank and empty lines read 0", "\n    \n", {0, 0}, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = put("f.txt", c.bytes);
        {
            InputFile in(p);
            EXPECT_EQ(in.read_ints({ints(1, 4)}, static_cast<int>(c.ints.size())), c.ints);
        }
        InputFile in(p);
        EXPECT_EQ(in.read_reals({reals(1, 14, 9)}, static_cast<int>(c.reals.size())), c.reals);
    }
}

TEST_F(FilesTest, CharactersAfterTheLastFieldAreIgnored) {
    // "garbage" starts in column 5 and "xyz" after column 14, both outside the only field read.
    InputFile in(put("g.txt", "  12garbage\n0.5           xyz\n"));
    EXPECT_EQ(in.read_ints({ints(1, 4)}, 1), (std::vector<std::int64_t>{12}));
    EXPECT_EQ(in.read_reals({reals(1, 14, 9)}, 1), (std::vector<double>{0.5}));
}

TEST_F(FilesTest, RealsWithCrLfLineEnds) {
    // The implied decimals apply only when the field has no point or exponent: "0.5", "5.0E-1" and
    // ".5" all read 0.5, while "5" reads 5e-9; a D exponent reads like an E, and the empty sixth
    // line reads 0.
    const std::string p = put("v.txt", "0.5\r\n5.0E-1\r\n.5\r\n5\r\n1.5D-03\r\n\r\n");
    InputFile in(p);
    EXPECT_EQ(in.read_reals({reals(1, 14, 9)}, 6), (std::vector<double>{0.5, 0.5, 0.5, 5e-9, 1.5e-3, 0.0}));
}

TEST_F(FilesTest, ReadOperationsStartOnNewLinesAndCycleTheLayout) {
    const std::string p = put("m.txt", "   1   2   3\n   4   5   6\n   7\n   8   9\n");
    InputFile in(p);
    // Two fields per line, five values: lines 1, 2 and the first field of 3;
    // the third column of lines 1 and 2 is never read.
    EXPECT_EQ(in.read_ints({ints(2, 4)}, 5), (std::vector<std::int64_t>{1, 2, 4, 5, 7}));
    // A new read starts at column 1 of the next line; a short line reads as
    // blank-padded.
    EXPECT_EQ(in.read_ints({ints(3, 4)}, 3), (std::vector<std::int64_t>{8, 9, 0}));
    // All four lines are used up by the two reads, so one more value is end of file, not a blank
    // line read as 0.
    EXPECT_EQ(error_code_of([&] { (void)in.read_ints({ints(1, 4)}, 1); }), kErrEndOfFile);
}

TEST_F(FilesTest, NextLineDropsCrAndFailsPastTheEnd) {
    // The final "last" has no line end and still counts as a line; a line that holds only CR LF
    // gives the empty string.
    const std::string p = put("l.txt", "a b \r\n\r\nlast");
    InputFile in(p);
    EXPECT_EQ(in.next_line(), "a b ");
    EXPECT_EQ(in.next_line(), "");
    EXPECT_EQ(in.next_line(), "last");
    EXPECT_EQ(error_code_of([&] { (void)in.next_line(); }), kErrEndOfFile);
}

// Only the columns the layout reads are kept; the rest of a long line is
// dropped, and a CR counts as a line end only when the whole line was kept.
TEST_F(FilesTest, LongLinesKeepOnlyTheColumnsRead) {
    const std::string tail(100000, 'x');
    const std::string p = put("long.txt", "   1" + tail + "\r\n0.25\r\nabcd\r\n");
    InputFile in(p);
    EXPECT_EQ(in.read_ints({ints(1, 4)}, 1), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(in.read_reals({reals(1, 14, 9)}, 1), (std::vector<double>{0.25}));
    EXPECT_EQ(in.next_line(3), "abc");
}

// A line may be as long as kMaxLineLength; one character more is error 64
// naming the line, not a read without end.
TEST_F(FilesTest, OverlongLineIsAConversionErrorNamingTheLine) {
    // Each line is exactly kMaxLineLength characters before its LF; the second one has one blank
    // more.
    const std::string longest = "   1" + std::string(kMaxLineLength - 4, ' ');
    const std::string p = put("l.txt", longest + "\n" + longest + " \n");
    InputFile in(p);
    EXPECT_EQ(in.read_ints({ints(1, 4)}, 1), (std::vector<std::int64_t>{1}));
    try {
        (void)in.read_ints({ints(1, 4)}, 1);
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code(), kErrConversion);
        EXPECT_EQ(e.file(), p);
        // The message gives the 1-based number of the line that was too long.
        EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
}

// An input file that is an endless stream of digits with no line end (a
// pipe fed by another program) ends the read with error 64 after 1 MiB.
TEST_F(FilesTest, EndlessStreamWithoutLineEndIsRejected) {
    const std::string p = path("input_vec.txt");
    // A FIFO gives an input with no end of file and no line end; the reader's open and the
    // writer's open each wait for the other side.
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    // With SIGPIPE ignored, a write to a pipe whose reader has gone returns -1 instead of ending
    // the process, which stops the loop below.
    std::signal(SIGPIPE, SIG_IGN);  // the writer learns of the closed pipe from EPIPE
    std::thread writer([&] {
        const int fd = ::open(p.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string chunk(4096, '7');
        std::size_t written = 0;
        // Endless as far as the reader can tell: stops when the reader has
        // gone, or far beyond what a bounded read takes.
        while (written < 64 * kMaxLineLength) {
            const ssize_t k = ::write(fd, chunk.data(), chunk.size());
            // A write that fails or writes nothing ends the writer, as happens once the reader has
            // given up.
            if (k <= 0) break;
            written += static_cast<std::size_t>(k);
        }
        ::close(fd);
    });
    int code = 0;
    std::string what;
    try {
        InputFile in(p);
        (void)in.read_reals({reals(1, 14, 9)}, 112);
    } catch (const FileError& e) {
        code = e.code();
        what = e.what();
    }
    // The join comes after the try block, where the reader has already stopped reading, so the
    // writer's loop can end on a failed write.
    writer.join();
    EXPECT_EQ(code, kErrConversion);
    EXPECT_NE(what.find("line 1"), std::string::npos) << what;
}

TEST_F(FilesTest, ReadErrors) {
    struct Case {
        std::string name, bytes;
        bool real;
        int n;
        int code;
    };
    // "1.0" in an integer field and a lone "-" are conversion errors; an empty file is end of
    // file, unlike a blank line, which reads 0.
    const std::vector<Case> cases = {
        {"too few lines", "   1\n   2\n", false, 3, kErrEndOfFile},
        {"empty file", "", true, 1, kErrEndOfFile},
        {"garbage integer", "   1\n  x2\n", false, 2, kErrConversion},
        {"real in an integer field", "1.0\n", false, 1, kErrConversion},
        {"sign without digits", "0.5\n-\n", true, 2, kErrConversion},
        {"garbage real", "abc\n", true, 1, kErrConversion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = put("e.txt", c.bytes);
        InputFile in(p);
        try {
            if (c.real)
                (void)in.read_reals({reals(1, 14, 9)}, c.n);
            else
                (void)in.read_ints({ints(1, 4)}, c.n);
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.code(), c.code);
            // The error names the path exactly as it was passed to InputFile.
            EXPECT_EQ(e.file(), p);
        }
    }
}

TEST_F(FilesTest, ConversionErrorNamesTheLine) {
    const std::string p = put("c.txt", "   1\n   2\n  3x\n");
    InputFile in(p);
    try {
        (void)in.read_ints({ints(1, 4)}, 3);
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code(), kErrConversion);
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
}

TEST_F(FilesTest, MissingInputFileIsNotFoundAndNotCreated) {
    const std::string p = path("cali_index.txt");
    EXPECT_EQ(error_code_of([&] { InputFile in(p); }), kErrFileNotFound);
    EXPECT_FALSE(fs::exists(p));
}

TEST_F(FilesTest, OpenFailures) {
    // A missing directory gives kErrFileNotFound for both reading and writing, and neither open
    // creates it; a path that names a directory gives kErrOpenFailure instead.
    EXPECT_EQ(error_code_of([&] { InputFile in(path("nodir/input_vec.txt")); }), kErrFileNotFound);
    EXPECT_FALSE(fs::exists(path("nodir")));
    EXPECT_EQ(error_code_of([&] { OutputFile out(path("nodir/match.txt")); }), kErrFileNotFound);
    fs::create_directory(path("sub"));
    EXPECT_EQ(error_code_of([&] { InputFile in(path("sub")); }), kErrOpenFailure);
    EXPECT_EQ(error_code_of([&] { OutputFile out(path("sub")); }), kErrOpenFailure);
}

TEST_F(FilesTest, OutputFileHoldsExactlyTheLinesWritten) {
    // The expected bytes hold only what is written below, so the old 1000 characters must be gone.
    const std::string p = put("match.txt", std::string(1000, 'o') + "\n");  // replaced, not appended to
    OutputFile out(p);
    // Two reals per line: -1e-11 rounds to zero yet keeps its minus sign, and 1e25 needs 37
    // columns, so its field is 35 asterisks; the third value starts a second line.
    out.write({reals(2, 35, 10)}, {0.5, -0.00000000001, 1.0e25});
    out.write({ints(1, 1)}, {std::int64_t{1}});
    // write_lines passes its text through as given, line end included.
    out.write_lines(" free\r\n");
    out.close();
    const std::string expected = std::string(23, ' ') + "0.5000000000" + std::string(22, ' ') + "-0.0000000000\r\n" +
                                 std::string(35, '*') + "\r\n" + "1\r\n" + " free\r\n";
    EXPECT_EQ(bytes_of(p), expected);
    // Once closed, a write is a logic_error rather than being dropped.
    EXPECT_THROW(out.write_lines("x\r\n"), std::logic_error);
    out.close();  // closing twice is harmless
}

TEST_F(FilesTest, OutputFileIsCompleteWhenDestroyedWithoutClose) {
    const std::string p = path("summary.txt");
    {
        OutputFile out(p);
        // No close is called; leaving the scope must still leave both lines complete on disk. 1.0
        // with 12 decimals takes 14 columns, so 21 blanks pad it to 35.
        out.write({reals(1, 35, 12)}, {1.0, 2.0});
    }
    EXPECT_EQ(bytes_of(p), std::string(21, ' ') + "1.000000000000\r\n" + std::string(21, ' ') + "2.000000000000\r\n");
}

}  // namespace
}  // namespace oilgem::textio
