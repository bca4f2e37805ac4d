// intro-make as a user runs it: a folder of sources to a release, every
// broken limit refused with its file, line and what is allowed, and
// nothing written then.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/runProgram.h"
#include "tests/host/scratchFolder.h"
#include "tests/host/testFiles.h"
#include "tests/host/vgmRead.h"

namespace {

namespace fs = std::filesystem;

using IntroMakeRun = ScratchFolder;

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

ProgramResult make(const fs::path& sources, const fs::path& out, const std::string& more = "") {
    return runProgram(std::string(INTRO_MAKE) + " " + sources.string() + " -o " + out.string() +
                      " " + more + " 2>&1");
}

// A folder `sources` of this one source alone, made.
ProgramResult makeFromOneSource(const fs::path& sources, const std::string& file,
                                const std::string& text, const fs::path& out) {
    fs::remove_all(sources);
    fs::create_directories(sources);
    writeFile(sources / file, text);
    return make(sources, out);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The built-in song as a packed module file, as the recorder dumps it.
std::string builtInModule(const fs::path& scratch) {
    runProgram(std::string(INTRO_RECORD) + " -q --frames 1 --dump-assets " +
               (scratch / "dump").string() + " >/dev/null");
    return readFile(scratch / "dump" / "song.amd");
}

TEST_F(IntroMakeRun, EveryBrokenLimitIsOneLineWithItsPlaceAndNothingIsWritten) {
    const std::string module = builtInModule(dir);
    ASSERT_GT(module.size(), 0x430u);
    struct Case {
        const char* file;
        std::string text;
        const char* where; // after the folder: FILE:LINE[:COLUMN]:
        const char* allowed;
    };
    const std::string ownPages = readFile(fs::path(INTRO_OWN_SHOW) / "pages.txt");
    // An announcement page whose first row is `headline`, then the own
    // show's other four pages.
    const auto announcement = [&](const std::string& headline) {
        return "page\n" + headline + "\n|--------------------|\n|THE KEEP IS OPEN FOR|\n" +
               "| ANOTHER ADVENTURE  |\n| (AND A BIGGER MAP) |\n|--------------------|\n" +
               ownPages.substr(ownPages.find("page  # presents"));
    };
    const Case cases[] = {
        {"scrolltext.txt", "HELLO there\n",
         "scrolltext.txt:1:7: ", "not one of A-Z 0-9 space - . ( )"},
        {"scrolltext.txt", "# nothing but a comment\n",
         "scrolltext.txt: ", "1 to 4000 are allowed"},
        {"scrolltext.txt", std::string(4001, 'A') + "\n",
         "scrolltext.txt: ", "the text is 4001 characters; 1 to 4000"},
        {"pages.txt", ownPages.substr(0, ownPages.rfind("\npage") + 1),
         "pages.txt: ", "the show has 5 pages, not 4"},
        {"pages.txt", announcement("|TOO SHORT|"),
         "pages.txt:2: ", "a page row is 20 characters between bars"},
        {"pages.txt", announcement("|  a new release     |"),
         "pages.txt:2:4: ", "not one of A-Z 0-9 space ! ( ) . - * +"},
        {"exitmessage.txt",
         "OURGROUP presents Our Own Intro!\n\nCode....... Keltrin\nMusic...... Tebrinox\n"
         "Design..... Tebrinox\n",
         "exitmessage.txt:1: ", "the title line has 31 characters, not 32"},
        {"exitmessage.txt", "ONE LINE\n", "exitmessage.txt: ", "the message has 5 lines"},
        {"palette.txt", "start 0\n256 00 00 00\n",
         "palette.txt:2: ", "entry 256 lies outside 0..255"},
        {"song.amd", module.substr(0, 0x430), "song.amd: offset 0x", ""},
        {"scroltext.txt", "HELLO\n", "scroltext.txt: ", "not a source of the show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text.substr(0, 40));
        const fs::path sources = dir / "sources";
        const ProgramResult r = makeFromOneSource(sources, c.file, c.text, dir / "out");
        EXPECT_EQ(r.status, 2) << r.out;
        const std::vector<std::string> lines = linesOf(r.out);
        ASSERT_EQ(lines.size(), 1u) << r.out;
        EXPECT_EQ(lines[0].rfind((sources / c.where).string(), 0), 0u) << r.out;
        EXPECT_NE(lines[0].find(c.allowed), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

// A module whose first two orders play a pattern past its last.
std::string moduleWithTwoFaultyOrders(const fs::path& scratch) {
    std::string module = builtInModule(scratch);
    module[0x3A6] = module[0x3A7] = '\xFE';
    return module;
}

TEST_F(IntroMakeRun, ASourceListsEveryFaultOfItsOwnOneLineEach) {
    struct Case {
        const char* file;
        std::string text;
        std::vector<const char*> wheres; // after the folder, in the file's order
    };
    const std::string solidRow = ".ttttttt\n";
    const std::string zoomRow = "ooooooooooo\n";
    const Case cases[] = {
        {"scrolltext.txt",
         "HELLO there\nAND ALSO x\n",
         {"scrolltext.txt:1:7: ", "scrolltext.txt:2:10: "}},
        {"pages.txt",
         "page\n|  a new release     |\n|--------------------|\n|THE KEEP IS OPEN FOR|\n"
         "|TOO SHORT|\n| (AND A BIGGER MAP) |\n|--------------------|\n",
         {"pages.txt:2:4: ", "pages.txt:5: ", "pages.txt: "}},
        {"exitmessage.txt",
         "OURGROUP presents Our Own Intro!\nnot empty\nCode....... Keltrin\nMusic...... Tebrinox\n"
         "Design..... Tebrinox\n",
         {"exitmessage.txt:1: ", "exitmessage.txt:2: "}},
        {"palette.txt",
         "start 0\n256 00 00 00\n3 00 1G 00\n",
         {"palette.txt:2: ", "palette.txt:3: "}},
        {"speedlist.txt", "1 2 3\n0 0\n", {"speedlist.txt:1: ", "speedlist.txt:2: "}},
        // A pixel of no colour, a short row, a glyph out of turn with no
        // rows, and too few glyphs.
        {"stripfont.txt",
         "glyph 0\n........\n.htttttt\n.tttqttt\n" + solidRow + ".tttttt\n" + solidRow + solidRow +
             solidRow + "glyph 5\n",
         {"stripfont.txt:4: ", "stripfont.txt:6: ", "stripfont.txt:10: ", "stripfont.txt:10: ",
          "stripfont.txt: "}},
        {"zoomfont.txt",
         "glyph 0\n" + zoomRow + zoomRow + "ooqoooooooo\n" + zoomRow + "oooooooooo\n" + zoomRow +
             zoomRow + zoomRow + zoomRow + zoomRow + zoomRow,
         {"zoomfont.txt:4: ", "zoomfont.txt:6: ", "zoomfont.txt: "}},
        {"glyphmap.txt",
         "0x41 99\n0x41-0x42 0\n0x41 1\n",
         {"glyphmap.txt:1: ", "glyphmap.txt:3: ", "glyphmap.txt: "}},
        // The one letter's rows and width, then what the logo as a whole lacks.
        {"logo.txt",
         "letter A\n....\n",
         {"logo.txt:1: ", "logo.txt:2: ", "logo.txt: ", "logo.txt: "}},
        // A pattern out of turn still opens one, whose row is checked.
        {"song.txt",
         "orders 0 7\npattern 1\n00 Q-4 .. . ...\n",
         {"song.txt:2: ", "song.txt:3: ", "song.txt: "}},
        {"song.amd",
         moduleWithTwoFaultyOrders(dir),
         {"song.amd: offset 0x003A6: ", "song.amd: offset 0x003A7: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path sources = dir / "sources";
        const ProgramResult r = makeFromOneSource(sources, c.file, c.text, dir / "out");
        EXPECT_EQ(r.status, 2) << r.out;
        const std::vector<std::string> lines = linesOf(r.out);
        ASSERT_EQ(lines.size(), c.wheres.size()) << r.out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind((sources / c.wheres[i]).string(), 0), 0u) << r.out;
        }
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

TEST_F(IntroMakeRun, AFolderWithThreeFaultsGivesThreeLines) {
    const fs::path sources = dir / "sources";
    fs::create_directories(sources);
    writeFile(sources / "scrolltext.txt", "lower case\n");
    writeFile(sources / "palette.txt", "start 0\n3 00 1G 00\n");
    writeFile(sources / "speedlist.txt", "0 0\n");
    const ProgramResult r = make(sources, dir / "out");
    EXPECT_EQ(r.status, 2);
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_NE(lines[0].find("palette.txt:2: "), std::string::npos) << r.out;
    EXPECT_NE(lines[1].find("speedlist.txt:1: "), std::string::npos) << r.out;
    EXPECT_NE(lines[2].find("scrolltext.txt:1:1: "), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(IntroMakeRun, TheBuiltInSourcesMakeTheBuiltInShowAndProgram) {
    const fs::path sources = dir / "sources";
    fs::create_directories(sources);
    writeFile(sources / "song.amd", builtInModule(dir));
    const ProgramResult r = make(sources, dir / "out");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(readFile(dir / "out" / "show.dat"), readFile(INTRO_BUILT_IN_SHOW_DATA));
    if (fs::exists(INTRO_DOS_PROGRAM)) {
        EXPECT_EQ(readFile(dir / "out" / "INTRO.EXE"), readFile(INTRO_DOS_PROGRAM));
    }
}

TEST_F(IntroMakeRun, OwnTextsReachTheShowThroughItsDataFile) {
    const ProgramResult r = make(INTRO_OWN_SHOW, dir / "out");
    ASSERT_EQ(r.status, 0) << r.out;
    const fs::path data = dir / "out" / "show.dat";
    const ProgramResult shown =
        runProgram(std::string(INTRO_RECORD) + " -q --frames 200 --data " + data.string() +
                   " --frame-hashes " + (dir / "own.txt").string() + " --dump-assets " +
                   (dir / "dump").string() + " --vgm " + (dir / "own.vgm").string() + " --png " +
                   (dir / "png").string() + " --png-frames 5");
    ASSERT_EQ(shown.status, 0);
    // The recording is named by the data's title, not the built-in show's.
    EXPECT_EQ(readVgmFile((dir / "own.vgm").string()).tag[vgmTag::game],
              "OURGROUP presents Our Own Intro");
    EXPECT_NE(readFile(dir / "png" / "frame-000005.png").find("of OURGROUP presents Our Own Intro"),
              std::string::npos);
    EXPECT_EQ(shown.out, "OURGROUP presents Our Own Intro\n\r\n\rCode....... Keltrin\n\r"
                         "Music...... Tebrinox\n\rDesign..... Tebrinox\n\r");
    const std::string text = readFile(dir / "dump" / "scrolltext.bin");
    EXPECT_EQ(text.substr(12, 24), "HELLO FROM OUR OWN INTRO");
    EXPECT_NE(readFile(dir / "dump" / "pages.bin").find("OUR OWN INTRO IS FOR"), std::string::npos);
    // The first page shows from the first frame.
    const std::vector<std::string> own = linesOf(readFile(dir / "own.txt"));
    const std::vector<std::string> golden = linesOf(readFile(INTRO_GOLDEN_FRAMES));
    ASSERT_EQ(own.size(), 200u);
    EXPECT_NE(own[0], golden[0]);
}

// The page intro-make writes is titled by the exit message's first line,
// as HTML writes it, whether the page had a title or not, and so is its
// link preview.
TEST_F(IntroMakeRun, ThePageItWritesIsTitledByTheShow) {
    const fs::path sources = dir / "sources";
    fs::create_directories(sources);
    writeFile(sources / "exitmessage.txt",
              "OURGROUP & CO presents ONE MORE\n\nCode....... Keltrin\n"
              "Music...... Tebrinox\nDesign..... Tebrinox\n");
    const char* heads[] = {"<head><title>FANATICO presents Glimmerkeep 2</title>"
                           "<meta property=\"og:title\" content=\"FANATICO presents Glimmerkeep "
                           "2\"></head>",
                           "<head></head>"};
    for (const char* head : heads) {
        SCOPED_TRACE(head);
        fs::remove_all(dir / "page");
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "page");
        writeFile(dir / "page" / "index.html",
                  std::string("<html>") + head + "<body></body></html>\n");
        const ProgramResult r = make(sources, dir / "out", "--page " + (dir / "page").string());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string index = readFile(dir / "out" / "web" / "index.html");
        EXPECT_NE(index.find("<title>OURGROUP &amp; CO presents ONE MORE</title>"),
                  std::string::npos)
            << index;
        EXPECT_EQ(index.find("Glimmerkeep"), std::string::npos) << index;
        if (std::string(head).find("og:title") != std::string::npos) {
            EXPECT_NE(index.find("<meta property=\"og:title\" content=\"OURGROUP &amp; CO presents "
                                 "ONE MORE\">"),
                      std::string::npos)
                << index;
        }
        EXPECT_NE(index.find("<meta name=\"intro-show-data\" content=\"show.dat\">\n</head>"),
                  std::string::npos)
            << index;
    }
}

// A release's page is its own show's: its link preview is the show's frame
// (the kit's picture, as the kit's tests show), its editor takes the release's INTRO.EXE beside the
// web folder (or none), and a page that already names a show-data file
// names it once.
TEST_F(IntroMakeRun, ThePageItWritesShowsAndCarriesItsOwnShow) {
    fs::create_directories(dir / "page");
    writeFile(dir / "page" / "index.html",
              "<html><head><meta name=\"intro-show-data\" content=\"old.dat\"></head></html>\n");
    writeFile(dir / "page" / "editor.html",
              "<html><head><meta name=\"intro-dos-program\" content=\"dos/INTRO.EXE\"></head>"
              "</html>\n");
    writeFile(dir / "page" / "preview.png", "the built-in show's frame");
    const std::string page = "--page " + (dir / "page").string();
    for (const bool withDos : {true, false}) {
        SCOPED_TRACE(withDos);
        const fs::path out = dir / (withDos ? "with" : "without");
        const std::string dos = withDos ? "--dos-program " + (dir / "INTRO.EXE").string()
                                        : std::string("--no-dos-program");
        if (withDos) {
            if (!fs::exists(INTRO_DOS_PROGRAM)) {
                continue;
            }
            fs::copy_file(INTRO_DOS_PROGRAM, dir / "INTRO.EXE");
        }
        const ProgramResult r = make(INTRO_OWN_SHOW, out, page + " " + dos);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string index = readFile(out / "web" / "index.html");
        EXPECT_EQ(index.find("old.dat"), std::string::npos) << index;
        EXPECT_EQ(index.find("intro-show-data"), index.rfind("intro-show-data")) << index;
        EXPECT_NE(index.find("content=\"show.dat\""), std::string::npos) << index;
        EXPECT_NE(readFile(out / "web" / "editor.html")
                      .find(std::string("\"intro-dos-program\" content=\"") +
                            (withDos ? "../INTRO.EXE" : "") + "\""),
                  std::string::npos);
        const std::string preview = readFile(out / "web" / "preview.png");
        EXPECT_EQ(preview.substr(1, 3), "PNG");
        EXPECT_NE(preview, "the built-in show's frame"); // the kit's test compares the two
    }
}

TEST_F(IntroMakeRun, AShowDataFileThatIsNotOneIsRefusedByThePrograms) {
    writeFile(dir / "show.dat", "not a show");
    const ProgramResult r = runProgram(std::string(INTRO_RECORD) + " -q --frames 1 --data " +
                                       (dir / "show.dat").string() + " 2>&1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "intro-record: " + (dir / "show.dat").string() +
                         ": not a show-data file (it does not begin with its mark)\n");
}

} // namespace
