// The plot command on the data files of a small real run, and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_directory.h"

namespace {

struct Image {
    std::string format;  // "png", "gif" or "" when neither
    unsigned width = 0, height = 0;
    int frames = 0;
};

unsigned big_endian(const std::string& bytes, std::size_t at) {
    unsigned value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    }
    return value;
}

unsigned little_endian_16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// Counts the image descriptors of a GIF by walking its blocks; -1 when the stream is broken.
int gif_frames(const std::string& bytes) {
    const auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes.at(at)); };
    const auto skip_sub_blocks = [&](std::size_t at) {
        while (byte(at) != 0) {
            at += byte(at) + 1u;
        }
        return at + 1;
    };
    try {
        std::size_t at = 13;
        if (byte(10) & 0x80) {
            at += 3u << ((byte(10) & 7) + 1);
        }
        int frames = 0;
        for (;;) {
            const unsigned char block = byte(at);
            if (block == 0x3B) {
                return frames;
            }
            if (block == 0x21) {
                at = skip_sub_blocks(at + 2);
            } else if (block == 0x2C) {
                ++frames;
                const unsigned char flags = byte(at + 9);
                at += 10;
                if (flags & 0x80) {
                    at += 3u << ((flags & 7) + 1);
                }
                at = skip_sub_blocks(at + 1);  // after the LZW code size
            } else {
                return -1;
            }
        }
    } catch (const std::out_of_range&) {
        return -1;
    }
}

Image read_image(const std::string& path) {
    const std::string bytes = read_file(path);
    Image image;
    if (bytes.size() > 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
        bytes.compare(12, 4, "IHDR") == 0) {
        image = {"png", big_endian(bytes, 16), big_endian(bytes, 20), 1};
    } else if (bytes.size() > 13 && bytes.compare(0, 6, "GIF89a") == 0) {
        image = {"gif", little_endian_16(bytes, 6), little_endian_16(bytes, 8), gif_frames(bytes)};
    }
    return image;
}

class PlotTest : public RunDirectoryTest {
  protected:
    void SetUp() override {
        RunDirectoryTest::SetUp();
        const ProgramRun run =
            run_program_with_input(GAMINIMIZE_ASYM_PATH, "2 30 10 4\n", options_);
        ASSERT_EQ(run.exit_status, 0);
        data_ = directory_ + "/plots/data";
        out_ = directory_ + "/pictures";
    }
    ProgramRun plot(std::vector<std::string> arguments, std::vector<std::string> environment = {}) {
        ProgramOptions options;
        options.working_directory = directory_;
        options.arguments = {PLOT_SCRIPT_PATH};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.environment = environment;
        return run_program_with_input("/bin/bash", "", options);
    }
    // A failure: its message on standard error, status 1, and no picture anywhere.
    void expect_failure(const ProgramRun& run, const std::string& message) {
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_TRUE(!path_exists(out_) || list_directory(out_).empty());
    }

    std::string data_, out_;
};

TEST_F(PlotTest, DrawsEveryPictureOfARun) {
    const ProgramRun run =
        plot({"--objective", "2", "--build", "gaminimize_asym", "--data", data_, "--out", out_});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(list_directory(out_),
              (std::vector<std::string>{"evolution.gif", "fitness.png", "population_0.png",
                                        "population_2.png", "population_4.png"}));
    const Image fitness = read_image(out_ + "/fitness.png");
    EXPECT_EQ(fitness.format, "png");
    EXPECT_EQ(fitness.width, 800u);
    EXPECT_EQ(fitness.height, 500u);
    for (const char* snapshot : {"population_0.png", "population_2.png", "population_4.png"}) {
        const Image image = read_image(out_ + "/" + snapshot);
        EXPECT_EQ(image.format, "png") << snapshot;
        EXPECT_EQ(image.width, 700u) << snapshot;
        EXPECT_EQ(image.height, 720u) << snapshot;
    }
    const Image animation = read_image(out_ + "/evolution.gif");
    EXPECT_EQ(animation.format, "gif");
    EXPECT_EQ(animation.width, 600u);
    EXPECT_EQ(animation.height, 620u);
    EXPECT_EQ(animation.frames, 5);  // one per population file
}

TEST_F(PlotTest, DefaultsReadPlotsDataAndWritePlotsOut) {
    const ProgramRun run = plot({});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(read_image(directory_ + "/plots/out/evolution.gif").frames, 5);
}

TEST_F(PlotTest, FailuresSayWhyAndLeaveNoPicture) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    };
    std::filesystem::create_directories(directory_ + "/empty");
    const Case cases[] = {
        {"missing folder", {"--data", directory_ + "/nowhere", "--out", out_}, "no data folder"},
        {"no population file",
         {"--data", directory_ + "/empty", "--out", out_},
         "no population file"},
        {"objective", {"--objective", "3", "--out", out_}, "--objective must be 0, 1 or 2"},
        {"build", {"--build", "other", "--out", out_}, "--build must be"},
        {"option", {"--colour", "--out", out_}, "unknown option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_failure(plot(c.arguments), c.message);
    }
}

TEST_F(PlotTest, MalformedLinesAreNamed) {
    struct Case {
        const char* file;
        const char* content;
        std::string message;
    };
    const Case cases[] = {
        {"generation_3", "1.5\t2\n3 4\n", "malformed line 2 in '" + data_ + "/generation_3'"},
        {"generation_1", "1.5\t2\nabc\n", "malformed line 2 in '" + data_ + "/generation_1'"},
        {"avfitness", "1.5\n\n", "malformed line 2 in '" + data_ + "/avfitness'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = data_ + "/" + c.file;
        const std::string former = read_file(path);
        write_file(path, c.content);
        expect_failure(plot({"--data", data_, "--out", out_}), c.message);
        write_file(path, former);
    }
}

TEST_F(PlotTest, MissingGnuplotNamesThePackage) {
    // A PATH with the tools the script needs, but no gnuplot.
    const std::string bin = directory_ + "/bin";
    std::filesystem::create_directories(bin);
    for (const char* tool : {"bash", "dirname", "find", "sed", "sort", "grep", "cut", "wc", "mkdir",
                             "mktemp", "rm", "head", "tail", "mv", "cat"}) {
        for (const char* folder : {"/usr/bin/", "/bin/"}) {
            if (path_exists(std::string(folder) + tool) && !path_exists(bin + "/" + tool)) {
                std::filesystem::create_symlink(std::string(folder) + tool, bin + "/" + tool);
            }
        }
    }
    expect_failure(plot({"--out", out_}, {"PATH=" + bin}),
                   "install the Debian package gnuplot-nox");
}

}  // namespace
