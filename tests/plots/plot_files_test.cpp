// The plot command's picture files: joining GIF pieces and their files, telling a complete
// picture, publishing a plot all at once, and the best-so-far it shares with the study.
#include "plot_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "best_so_far.h"
#include "program_runner.h"

namespace {

// A GIF of one 2 x 1 frame with its own two-colour table (black and `colour`), pixels 0 and 1,
// as gnuplot writes an animation: header, looping block, then the frame.
const std::string kHeader = std::string("GIF89a\x02\x00\x01\x00\x00\x00\x00", 13) +
                            std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

std::string frame(char colour) {
    return std::string("\x21\xF9\x04\x00\x14\x00\x00\x00", 8) +           // delay 0.2 s
           std::string("\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x80", 10) +  // local table of 2
           std::string("\x00\x00\x00", 3) + std::string(3, colour) +
           std::string("\x02\x02\x44\x0A\x00", 5);  // clear, 0, 1, end in 3-bit codes
}

std::string animation(const std::vector<char>& colours) {
    std::string bytes = kHeader;
    for (const char colour : colours) {
        bytes += frame(colour);
    }
    return bytes + '\x3B';
}

TEST(GifJoinTest, TwoPiecesOfOneFrameMakeOneAnimationOfTwo) {
    std::string joined, error;
    ASSERT_TRUE(join_gif_pieces({animation({'\x11'}), animation({'\x22'})}, joined, error))
        << error;
    EXPECT_EQ(joined, animation({'\x11', '\x22'}));
    GifLayout layout;
    ASSERT_TRUE(read_gif_layout(joined, layout, error)) << error;
    EXPECT_EQ(layout.frames, 2);
    EXPECT_EQ(layout.width, 2u);
    EXPECT_EQ(layout.height, 1u);
}

TEST(GifJoinTest, PiecesThatCannotJoinAreRefusedByPlace) {
    const std::string whole = animation({'\x11'});
    std::string shared_colours = whole;
    shared_colours[kHeader.size() + 8 + 9] = 0;  // the frame's flags: no table of its own
    shared_colours.erase(kHeader.size() + 18, 6);
    std::string wider = whole;
    wider[6] = 3;
    struct Case {
        const char* name;
        std::string second;
        std::string message;
    };
    const Case cases[] = {
        {"cut short", whole.substr(0, whole.size() - 4), "piece 2 is no complete GIF"},
        {"not a GIF", "\x89PNG", "piece 2 is no complete GIF: no GIF header"},
        {"other size", wider, "piece 2 is 3 x 1, the first 2 x 1"},
        {"shared colours", shared_colours, "piece 2 has a frame without its own colour table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string joined, error;
        EXPECT_FALSE(join_gif_pieces({whole, c.second}, joined, error));
        EXPECT_EQ(error.find(c.message), 0u) << error;
    }
}

TEST(GifJoinTest, PieceFilesJoinIntoTheOutputOrTheFaultIsNamed) {
    const std::string folder = make_temporary_directory();
    write_file(folder + "/piece-0.gif", animation({'\x11'}));
    write_file(folder + "/piece-1.gif", animation({'\x22', '\x33'}));
    std::string error;
    ASSERT_TRUE(join_gif_files(folder + "/evolution.gif",
                               {folder + "/piece-0.gif", folder + "/piece-1.gif"}, error))
        << error;
    EXPECT_EQ(read_file(folder + "/evolution.gif"), animation({'\x11', '\x22', '\x33'}));

    EXPECT_FALSE(join_gif_files(folder + "/other.gif",
                                {folder + "/piece-0.gif", folder + "/piece-9.gif"}, error));
    EXPECT_EQ(error, "cannot read the animation piece '" + folder + "/piece-9.gif'");
    write_file(folder + "/piece-1.gif", "GIF89a");
    EXPECT_FALSE(join_gif_files(folder + "/other.gif",
                                {folder + "/piece-0.gif", folder + "/piece-1.gif"}, error));
    EXPECT_EQ(error,
              "cannot join the animation: piece 2 is no complete GIF: it ends before its "
              "trailer");
    EXPECT_FALSE(join_gif_files(folder + "/no/such/folder.gif", {folder + "/piece-0.gif"}, error));
    EXPECT_EQ(error, "cannot write '" + folder + "/no/such/folder.gif': No such file or directory");
    EXPECT_FALSE(path_exists(folder + "/other.gif"));
    remove_tree(folder);
}

std::string png_with_end() {
    return std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\x00\x00\x00\x01IHDR\x00", 9) +
           "CRC!" + std::string("\x00\x00\x00\x00IEND", 8) + "\xAE\x42\x60\x82";
}

TEST(CompleteFileTest, EachKindUpToItsEnd) {
    const std::string png = png_with_end();
    const std::string gif = animation({'\x11'});
    struct Case {
        const char* name;
        std::string bytes;
        bool complete;
    };
    const Case cases[] = {
        {"a.png", png, true},
        {"a.png", png.substr(0, png.size() - 1), false},
        {"a.png", png.substr(0, 25), false},
        {"a.png", png + "x", false},
        {"a.gif", gif, true},
        {"a.gif", gif.substr(0, gif.size() - 1), false},
        {"a.gif", kHeader + '\x3B', false},  // no frame
        {"a.svg", "<svg>\n</svg>\n", true},
        {"a.svg", "<svg>\n<path", false},
        {"index.html", "<html>\n</html>\n", true},
        {"index.html", "<html>\n<p>", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_complete_file(c.name, c.bytes), c.complete) << c.name << " " << c.bytes.size();
    }
}

class PublishTest : public testing::Test {
  protected:
    void SetUp() override {
        from_ = make_temporary_directory();
        to_ = make_temporary_directory();
        write_file(from_ + "/fitness.png", png_with_end());
        write_file(from_ + "/evolution.gif", animation({'\x11', '\x22'}));
        write_file(to_ + "/fitness.png", "earlier");
        write_file(to_ + "/population_9.png", "earlier");
        write_file(to_ + "/notes.txt", "mine");
    }
    void TearDown() override {
        remove_tree(from_);
        remove_tree(to_);
    }
    std::string from_, to_;
};

TEST_F(PublishTest, ReplacesTheEarlierPlotAndKeepsOtherFiles) {
    std::string error;
    ASSERT_TRUE(publish_files(from_, to_, {"fitness.png", "evolution.gif"}, error)) << error;
    EXPECT_EQ(list_directory(to_),
              (std::vector<std::string>{"evolution.gif", "fitness.png", "notes.txt"}));
    EXPECT_EQ(read_file(to_ + "/fitness.png"), png_with_end());
    EXPECT_EQ(read_file(to_ + "/evolution.gif"), animation({'\x11', '\x22'}));

    const std::string fresh = to_ + "/new/folder";
    ASSERT_TRUE(publish_files(from_, fresh, {"fitness.png"}, error)) << error;
    EXPECT_EQ(list_directory(fresh), std::vector<std::string>{"fitness.png"});
}

TEST_F(PublishTest, AnIncompletePictureChangesNothing) {
    write_file(from_ + "/population_1.png", png_with_end().substr(0, 30));
    std::string error;
    EXPECT_FALSE(publish_files(from_, to_, {"fitness.png", "population_1.png"}, error));
    EXPECT_EQ(error.find("cannot write population_1.png: "), 0u) << error;
    EXPECT_EQ(list_directory(to_),
              (std::vector<std::string>{"fitness.png", "notes.txt", "population_9.png"}));
    EXPECT_EQ(read_file(to_ + "/fitness.png"), "earlier");

    write_file(to_ + "/file", "");
    EXPECT_FALSE(publish_files(from_, to_ + "/file", {"fitness.png"}, error));
    EXPECT_EQ(error, "cannot create the folder '" + to_ + "/file': Not a directory") << error;
}

TEST(BestSoFarTest, TheFirstOfTheLowestUpToEachGeneration) {
    using Indices = std::vector<std::size_t>;
    EXPECT_EQ(best_so_far_indices({}), Indices{});
    EXPECT_EQ(best_so_far_indices({3}), Indices{0});
    EXPECT_EQ(best_so_far_indices({3, 4, 2, 2, 5, 1}), (Indices{0, 0, 2, 2, 2, 5}));
    EXPECT_EQ(best_so_far_indices({-1, -1, -0.5}), (Indices{0, 0, 0}));
}

}  // namespace

namespace {

TEST(DrawnGenerationsTest, FirstMiddleLastAndEvenlySpacedFrames) {
    using List = std::vector<long>;
    struct Case {
        long generations, cap;
        List snapshots, frames;
    };
    const Case cases[] = {
        {0, 100, {0}, {0}},
        {1, 100, {1}, {1}},
        {2, 100, {1, 2}, {1, 2}},
        {4, 100, {1, 2, 4}, {1, 2, 3, 4}},
        {10, 4, {1, 5, 10}, {1, 4, 7, 10}},
        {150, 7, {1, 75, 150}, {1, 26, 51, 76, 100, 125, 150}},
        {2147483647, 2, {1, 1073741824, 2147483647}, {1, 2147483647}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generations);
        const DrawnGenerations drawn = drawn_generations(c.generations, c.cap);
        EXPECT_EQ(drawn.snapshots, c.snapshots);
        EXPECT_EQ(drawn.frames, c.frames);
    }
    EXPECT_EQ(drawn_generations(10, 4).files, (List{0, 3, 4, 6, 9}));
    EXPECT_EQ(drawn_generations(0, 4).files, List{0});
    const DrawnGenerations many = drawn_generations(150, 100);
    ASSERT_EQ(many.frames.size(), 100u);
    EXPECT_EQ(many.frames.front(), 1);
    EXPECT_EQ(many.frames.back(), 150);
    EXPECT_TRUE(std::is_sorted(many.frames.begin(), many.frames.end()));
}

TEST(DrawnGenerationsTest, TheAnimationInPiecesOfAboutTenFrames) {
    using Pieces = std::vector<std::vector<long>>;
    EXPECT_EQ(animation_pieces({0}, 4), Pieces{{0}});
    EXPECT_EQ(animation_pieces({1, 2, 3}, 4), (Pieces{{1, 2, 3}}));
    const Pieces twenty_five = animation_pieces(drawn_generations(25, 100).frames, 4);
    ASSERT_EQ(twenty_five.size(), 3u);  // ten frames a piece at most, when cores allow
    EXPECT_EQ(twenty_five[0].front(), 1);
    EXPECT_EQ(twenty_five[2].back(), 25);
    const Pieces hundred = animation_pieces(drawn_generations(100, 100).frames, 3);
    ASSERT_EQ(hundred.size(), 3u);  // no more than asked
    EXPECT_EQ(hundred[0].size(), 34u);
    EXPECT_EQ(hundred[2].size(), 32u);
    std::vector<long> joined;
    for (const auto& piece : hundred) {
        joined.insert(joined.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(joined, drawn_generations(100, 100).frames);  // every frame once, in order
    EXPECT_EQ(file_of_picture(0), 0);
    EXPECT_EQ(file_of_picture(1), 0);
    EXPECT_EQ(file_of_picture(7), 6);
}

// The choice as one text: "OBJECTIVE PROGRAM FOUND_OBJECTIVE FOUND_PROGRAM", then the notes.
std::string summary(const ObjectiveChoice& choice) {
    std::string text = std::to_string(choice.objective) + " " + choice.program + " " +
                       std::to_string(choice.found_objective) + " " +
                       (choice.found_program.empty() ? "-" : choice.found_program);
    for (const std::string& note : choice.notes) {
        text += "\n" + note;
    }
    return text;
}

TEST(ObjectiveChoiceTest, TheDataUnlessTheOptionsSayOtherwise) {
    using Found = std::vector<std::pair<int, std::string>>;
    const Found none;
    const Found both_zero = {{0, "gaminimize"}, {0, "gaminimize_asym"}};
    const Found two_asym = {{2, "gaminimize_asym"}};
    const Found two_both = {{2, "gaminimize"}, {2, "gaminimize_asym"}};
    const Found zero_one = {{0, "gaminimize"}, {1, "gaminimize"}, {0, "gaminimize_asym"}};
    struct Case {
        long generations;
        Found found;
        int objective_option;
        std::string program_option;
        std::string chosen;
    };
    const Case cases[] = {
        {5, both_zero, -1, "",
         "0 gaminimize 0 -\nfound objective 0 in the data (both programs evaluate it alike)"},
        {5, two_asym, -1, "",
         "2 gaminimize_asym 2 gaminimize_asym\nfound objective 2 of gaminimize_asym in the data"},
        {5, two_both, -1, "gaminimize_asym",
         "2 gaminimize_asym 2 -\nfound objective 2 in the data, but it cannot tell gaminimize "
         "from gaminimize_asym; using gaminimize_asym"},
        {0, none, 1, "",
         "1 gaminimize -1 -\nthe data cannot tell the objective (no generation was run); using "
         "objective 1 of gaminimize"},
        {5, none, -1, "",
         "0 gaminimize -1 -\nthe data cannot tell the objective (no objective gives the mean of "
         "generation 1); using objective 0 of gaminimize"},
        {5, zero_one, -1, "",
         "0 gaminimize -1 -\nthe data cannot tell the objective (objectives 0 and 1 fit alike); "
         "using objective 0 of gaminimize"},
        {5, two_asym, 1, "",
         "1 gaminimize_asym 2 gaminimize_asym\nfound objective 2 of gaminimize_asym in the "
         "data\nwarning: --objective 1 contradicts the data, which objective 2 made; drawing "
         "objective 1"},
        {5, two_asym, -1, "gaminimize",
         "2 gaminimize 2 gaminimize_asym\nfound objective 2 of gaminimize_asym in the "
         "data\nwarning: --build gaminimize contradicts the data, which gaminimize_asym made; "
         "drawing gaminimize"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            summary(choose_objective(c.generations, c.found, c.objective_option, c.program_option)),
            c.chosen);
    }
}

}  // namespace
