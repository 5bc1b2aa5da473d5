// The real file layer's rules for the file a write replaces: only a regular file; a symbolic
// link's target, in its own folder; the permission bits kept; temporary names that stale
// files never block, drawn again when taken; writes, flushes and renames that the system
// refuses for real; and the step and the system's reason of every failure carried up to
// the icon writer's result. Then the same rules end to end through `orvalen-cli -o`.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_system.h"
#include "convert/error_texts.h"
#include "format/icon_file_writer.h"
#include "tests/support/bmp_fixture.h"
#include "tests/unit/run_cli.h"

namespace orvalen {

// How GoogleTest shows a failure of the file layer.
static void PrintTo(const WriteFailure& failure, std::ostream* out) {
  *out << "step " << static_cast<int>(failure.step) << ": " << WriteFailureReason(failure);
}

namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew = {'n', 'e', 'w'};

// Writes `bytes` over `path` through the real file layer: why that failed, or nothing when
// the file was replaced.
std::optional<WriteFailure> Replace(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  const auto created = DefaultFileSystem().CreateReplacing(path.string());
  if (!created) return created.error();
  WritableFile& file = **created;
  const auto written = file.Write(bytes.data(), bytes.size());
  if (!written || *written != bytes.size() || !file.Commit()) return file.Failure();
  return std::nullopt;
}

bool MakePipe(const fs::path& path) { return mkfifo(path.c_str(), 0644) == 0; }

// A character device with the numbers of /dev/null: nothing is harmed should it be written.
// Only root may make one, and only where the system lets it.
bool MakeDevice(const fs::path& path) {
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

// Writing over `path`, where something other than a regular file stands, is refused before
// anything is written: it is left as it was, and nothing appears beside it.
void ExpectRefusedAndLeftAsItWas(const fs::path& path) {
  const fs::file_type type = fs::symlink_status(path).type();
  const std::set<std::string> before = test::FolderEntries(path.parent_path());
  const std::optional<WriteFailure> failure = Replace(path, kNew);
  ASSERT_TRUE(failure) << path;
  EXPECT_EQ(failure->step, WriteStep::NotRegularFile) << ::testing::PrintToString(*failure);
  EXPECT_EQ(WriteFailureReason(*failure), "not a regular file");
  EXPECT_EQ(fs::symlink_status(path).type(), type) << path;
  EXPECT_EQ(test::FolderEntries(path.parent_path()), before) << "no temporary file left";
}

TEST(ReplacingAFile, RefusesAFolderAPipeAndALinkToOne) {
  test::TempDir dir;
  ASSERT_TRUE(fs::create_directory(dir.Path() / "folder.ico"));
  ASSERT_TRUE(MakePipe(dir.Path() / "pipe.ico"));
  fs::create_symlink("pipe.ico", dir.Path() / "link.ico");
  for (const char* name : {"folder.ico", "pipe.ico", "link.ico"}) {
    SCOPED_TRACE(name);
    ExpectRefusedAndLeftAsItWas(dir.Path() / name);
  }
  EXPECT_TRUE(fs::is_empty(dir.Path() / "folder.ico"));
  EXPECT_EQ(fs::read_symlink(dir.Path() / "link.ico"), "pipe.ico");
}

TEST(ReplacingAFile, RefusesADevice) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a device file to write over";
  test::TempDir dir;
  const fs::path device = dir.Path() / "device.ico";
  if (!MakeDevice(device)) GTEST_SKIP() << "this system lets nobody make a device file here";
  ExpectRefusedAndLeftAsItWas(device);
}

// The target is looked at again just before the rename: a pipe put in its place while the
// icon was being written is not replaced either.
TEST(ReplacingAFile, RefusesWhatTookTheTargetsPlaceWhileItWasWritten) {
  test::TempDir dir;
  const fs::path target = dir.Path() / "a.ico";
  const auto created = DefaultFileSystem().CreateReplacing(target.string());
  ASSERT_TRUE(created);
  ASSERT_EQ((*created)->Write(kNew.data(), kNew.size()), kNew.size());
  ASSERT_TRUE(MakePipe(target));
  EXPECT_FALSE((*created)->Commit());
  EXPECT_EQ((*created)->Failure(), (WriteFailure{WriteStep::NotRegularFile, {}}));
  EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::fifo);
  EXPECT_EQ(test::FolderEntries(dir.Path()), std::set<std::string>{"a.ico"});
}

// A link stays a link: the file it names, through any number of links, relative or
// absolute, is replaced, with its temporary file in that file's own folder.
TEST(ReplacingAFile, FollowsASymbolicLinkToTheFileItNames) {
  test::TempDir dir;
  const fs::path icons = dir.Path() / "icons";
  const fs::path links = dir.Path() / "links";
  fs::create_directory(icons);
  fs::create_directory(links);
  const fs::path real = icons / "real.ico";
  test::WriteFile(real.string(), kOld);
  fs::permissions(real, fs::perms(0640));
  fs::create_symlink("../icons/real.ico", links / "near.ico");
  fs::create_symlink("near.ico", links / "chain.ico");
  fs::create_symlink(real, links / "far.ico");
  const std::set<std::string> linkNames = {"chain.ico", "far.ico", "near.ico"};
  ASSERT_EQ(test::FolderEntries(links), linkNames);

  for (const std::string& name : linkNames) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> content(name.begin(), name.end());
    const fs::path link = links / name;
    const fs::path pointsTo = fs::read_symlink(link);
    const auto created = DefaultFileSystem().CreateReplacing(link.string());
    ASSERT_TRUE(created);
    EXPECT_EQ(test::FolderEntries(icons).size(), 2u) << "the temporary file beside the target";
    EXPECT_EQ(test::FolderEntries(links), linkNames);
    ASSERT_EQ((*created)->Write(content.data(), content.size()), content.size());
    ASSERT_TRUE((*created)->Commit()) << ::testing::PrintToString((*created)->Failure());

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), pointsTo);
    EXPECT_EQ(test::ReadFile(real.string()), content);
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
    EXPECT_EQ(test::FolderEntries(icons), std::set<std::string>{"real.ico"});
  }
}

TEST(ReplacingAFile, ALinkToNoFileYetCreatesItAndALoopIsRefused) {
  test::TempDir dir;
  fs::create_directory(dir.Path() / "icons");
  fs::create_symlink("icons/new.ico", dir.Path() / "new.ico");
  EXPECT_EQ(Replace(dir.Path() / "new.ico", kNew), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "new.ico"));
  EXPECT_EQ(test::ReadFile(dir.File("icons/new.ico")), kNew);

  fs::create_symlink("loop2.ico", dir.Path() / "loop1.ico");
  fs::create_symlink("loop1.ico", dir.Path() / "loop2.ico");
  const std::set<std::string> before = test::FolderEntries(dir.Path());
  const std::optional<WriteFailure> failure = Replace(dir.Path() / "loop1.ico", kNew);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->step, WriteStep::CreateTemporary);
  EXPECT_EQ(failure->reason, std::errc::too_many_symbolic_link_levels) << failure->reason;
  EXPECT_EQ(test::FolderEntries(dir.Path()), before);
}

// Whatever the umask: the bits of the file replaced, exactly; a new file's are 0666 less
// the umask, as any program's.
TEST(ReplacingAFile, KeepsThePermissionBitsOfTheFileItReplaces) {
  test::TempDir dir;
  const fs::path target = dir.Path() / "a.ico";
  const mode_t umaskBefore = umask(027);
  for (const unsigned bits : {0640u, 0600u, 0644u, 0666u, 0755u, 0444u}) {
    SCOPED_TRACE(::testing::Message() << std::oct << bits);
    test::WriteFile(target.string(), kOld);
    fs::permissions(target, fs::perms(bits));
    EXPECT_EQ(Replace(target, kNew), std::nullopt);
    EXPECT_EQ(test::ReadFile(target.string()), kNew);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(bits));
    fs::remove(target);
  }
  EXPECT_EQ(Replace(target, kNew), std::nullopt);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640)) << "0666 less the umask 027";
  umask(umaskBefore);
}

// What runs killed while writing left behind, in the names of earlier versions and in
// today's: every write still succeeds, and leaves those files alone.
TEST(ReplacingAFile, StaleTemporaryFilesNeverBlockAWrite) {
  test::TempDir dir;
  std::set<std::string> stale;
  for (int i = 0; i < 16; ++i) stale.insert("~ov" + std::to_string(i));
  std::mt19937 random(19);
  const std::string characters = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
  while (stale.size() < 3000) {
    std::string name = "~";
    for (int i = 0; i < 4; ++i) name += characters[pick(random)];
    stale.insert(name);
  }
  for (const std::string& name : stale) test::WriteFile(dir.File(name), kOld);

  for (std::uint8_t run = 0; run < 50; ++run) {
    ASSERT_EQ(Replace(dir.Path() / "a.ico", {run}), std::nullopt) << "run " << int{run};
  }
  std::set<std::string> expected = stale;
  expected.insert("a.ico");
  EXPECT_EQ(test::FolderEntries(dir.Path()), expected);
  for (const std::string& name : stale) ASSERT_EQ(test::ReadFile(dir.File(name)), kOld) << name;
}

// A temporary name already taken is drawn again, and the file that holds it is left alone;
// when every draw is taken the write gives up and says so. The draws are chosen here, so
// the collision is certain.
TEST(ReplacingAFile, ATakenTemporaryNameIsDrawnAgain) {
  test::TempDir dir;
  test::WriteFile(dir.File("~aaaa"), kOld);
  std::vector<std::string> draws;
  std::size_t drawn = 0;
  const auto files =
      DiskFileSystemDrawingNames([&] { return draws[std::min(drawn++, draws.size() - 1)]; });
  const std::string target = dir.File("a.ico");

  draws = {"~aaaa", "~aaaa", "~bbbb"};
  const auto created = files->CreateReplacing(target);
  ASSERT_TRUE(created);
  EXPECT_EQ(drawn, 3u);
  EXPECT_EQ(test::FolderEntries(dir.Path()), (std::set<std::string>{"~aaaa", "~bbbb"}));
  ASSERT_EQ((*created)->Write(kNew.data(), kNew.size()), kNew.size());
  ASSERT_TRUE((*created)->Commit());
  EXPECT_EQ(test::FolderEntries(dir.Path()), (std::set<std::string>{"~aaaa", "a.ico"}));
  EXPECT_EQ(test::ReadFile(target), kNew);
  EXPECT_EQ(test::ReadFile(dir.File("~aaaa")), kOld);

  draws = {"~aaaa"};
  drawn = 0;
  const auto blocked = files->CreateReplacing(target);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().step, WriteStep::CreateTemporary);
  EXPECT_EQ(blocked.error().reason, std::errc::file_exists);
  EXPECT_GT(drawn, 1u) << "drawn again before giving up";
  EXPECT_EQ(test::FolderEntries(dir.Path()), (std::set<std::string>{"~aaaa", "a.ico"}));
}

// A failure, or the file replaced, in words that a child process can send back.
std::string Outcome(const std::optional<WriteFailure>& failure) {
  if (!failure) return "replaced";
  return "step " + std::to_string(static_cast<int>(failure->step)) + ": " +
         WriteFailureReason(*failure);
}

// What the folder holds after a write: the target's content ("old" or "new") and how many
// entries there are.
std::string FolderState(const fs::path& target) {
  const std::vector<std::uint8_t> content = test::ReadFile(target.string());
  return std::string(content == kOld   ? "old"
                     : content == kNew ? "new"
                                       : "other") +
         ", " + std::to_string(test::FolderEntries(target.parent_path()).size()) + " entries";
}

// Runs `body` in a forked child, so that the limits it sets and the user it becomes end with
// it: `asNobody` makes root the user nobody first (anyone else stays who they are). What
// the body returned, or nothing, with why in `why`, when the child could not become nobody.
std::optional<std::string> InChild(const std::function<std::string()>& body, bool asNobody,
                                   std::string& why) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    why = "no pipe";
    return std::nullopt;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string text = "!";  // cannot become nobody
    const passwd* nobody = getpwnam("nobody");
    const bool becomes =
        !asNobody || geteuid() != 0 ||
        (nobody != nullptr && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0);
    if (becomes) text = body();
    static_cast<void>(write(pipeEnds[1], text.data(), text.size()));
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (child == -1 || !WIFEXITED(status)) {
    why = "the child process did not run to its end";
    return std::nullopt;
  }
  if (text == "!") {
    why = "root cannot become the user nobody here";
    return std::nullopt;
  }
  return text;
}

// The system refuses the data for real: past the file size limit (RLIMIT_FSIZE, with
// SIGXFSZ ignored) a write gives EFBIG. A write too large for the stream's buffer fails at
// the write; a small one fails when it is flushed to the file. Either way the target keeps
// what it held and the temporary file is gone.
TEST(ReplacingAFile, AWriteOrFlushPastTheFileSizeLimitLeavesTheTargetAsItWas) {
  struct Case {
    std::size_t bytes;
    WriteStep step;
  };
  for (const Case c : {Case{1 << 20, WriteStep::Write}, Case{100, WriteStep::Flush}}) {
    SCOPED_TRACE(c.bytes);
    test::TempDir dir;
    const fs::path target = dir.Path() / "a.ico";
    test::WriteFile(target.string(), kOld);
    std::string why;
    const auto outcome = InChild(
        [&] {
          const rlimit limit{16, 16};
          std::signal(SIGXFSZ, SIG_IGN);
          if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
          return Outcome(Replace(target, std::vector<std::uint8_t>(c.bytes, 'x'))) + "; " +
                 FolderState(target);
        },
        false, why);
    ASSERT_TRUE(outcome) << why;
    EXPECT_EQ(*outcome,
              Outcome(WriteFailure{c.step, std::make_error_code(std::errc::file_too_large)}) +
                  "; old, 1 entries");
  }
}

// The system refuses the rename for real: the folder is made read-only after the temporary
// file was created in it. The target keeps what it held. The temporary file cannot be
// taken away either, in a folder that forbids it, and stays until the folder allows it.
TEST(ReplacingAFile, AFolderMadeReadOnlyBeforeTheRenameLeavesTheTargetAsItWas) {
  test::TempDir dir;
  const fs::path folder = dir.Path() / "icons";
  fs::create_directory(folder);
  const fs::path target = folder / "a.ico";
  test::WriteFile(target.string(), kOld);
  if (geteuid() == 0) {  // the child is nobody, who must reach and own the folder
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody to drop to from root";
    fs::permissions(dir.Path(),
                    fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    ASSERT_EQ(chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  std::string why;
  const auto outcome = InChild(
      [&] {
        const auto created = DefaultFileSystem().CreateReplacing(target.string());
        if (!created) return "not created: " + Outcome(created.error());
        WritableFile& file = **created;
        if (file.Write(kNew.data(), kNew.size()) != kNew.size()) return std::string("short");
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        const bool committed = file.Commit();
        const std::string state = FolderState(target);
        fs::permissions(folder, fs::perms::owner_all);
        return Outcome(committed ? std::nullopt : std::optional(file.Failure())) + "; " + state;
      },
      true, why);
  if (!outcome) GTEST_SKIP() << why;
  EXPECT_EQ(*outcome, Outcome(WriteFailure{WriteStep::Replace,
                                           std::make_error_code(std::errc::permission_denied)}) +
                          "; old, 2 entries");
}

// The icon writer's result keeps its classic code (0 for a file that could not be created
// or put in place) and carries the file layer's step and the system's reason, which
// WriteFailureReason puts in words for a front end's line.
TEST(ReplacingAFile, CarriesTheStepAndTheSystemsReasonUpToTheIconWriter) {
  test::TempDir dir;
  test::WriteFile(dir.File("file.txt"), kOld);
  ASSERT_TRUE(MakePipe(dir.Path() / "pipe.ico"));
  ASSERT_TRUE(fs::create_directory(dir.Path() / "locked"));
  fs::permissions(dir.Path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    std::string target;
    WriteStep step;
    std::optional<std::errc> reason;
    std::string words;
  };
  std::vector<Case> cases = {
      {"file.txt/x.ico", WriteStep::CreateTemporary, std::errc::not_a_directory, "not a directory"},
      {"absent/x.ico", WriteStep::CreateTemporary, std::errc::no_such_file_or_directory,
       "no such file or directory"},
      {"pipe.ico", WriteStep::NotRegularFile, std::nullopt, "not a regular file"},
  };
  if (geteuid() == 0) {
    std::cout << "not tried as root, who may write into a read-only folder: locked/x.ico\n";
  } else {
    cases.push_back({"locked/x.ico", WriteStep::CreateTemporary, std::errc::permission_denied,
                     "permission denied"});
  }
  const std::vector<IconBlock> blocks(1);
  const std::set<std::string> before = test::FolderEntries(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const IconWriteResult result =
        WriteIconBlocksWithReason(DefaultFileSystem(), dir.File(c.target), blocks);
    EXPECT_EQ(result.status, IconWriteStatus::CreateFailed);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->step, c.step);
    if (c.reason) {
      EXPECT_EQ(result.failure->reason, *c.reason) << result.failure->reason.message();
    } else {
      EXPECT_FALSE(result.failure->reason);
    }
    EXPECT_EQ(WriteFailureReason(*result.failure), c.words);
  }
  EXPECT_EQ(test::FolderEntries(dir.Path()), before);
  EXPECT_TRUE(fs::is_empty(dir.Path() / "locked"));
  EXPECT_EQ(test::ReadFile(dir.File("file.txt")), kOld);
  fs::permissions(dir.Path() / "locked", fs::perms::owner_all);
}

// The same rules as a user meets them, on the classic road and on the modern one.
class CliTarget : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    test::WriteFile(dir.File("a.bmp"),
                    test::MakeBitmap(16, 16, 24, std::vector<std::uint32_t>(256, 0x336699)));
  }
  test::CliOutcome Convert(const std::string& target) {
    return test::RunCli(std::string(GetParam()) + " a.bmp -o " + target, dir.Path());
  }
  test::TempDir dir;
};

TEST_P(CliTarget, RefusesWhatIsNotARegularFileAndLeavesItAsItWas) {
  ASSERT_TRUE(fs::create_directory(dir.Path() / "folder.ico"));
  ASSERT_TRUE(MakePipe(dir.Path() / "pipe.ico"));
  std::vector<std::string> targets = {"folder.ico", "pipe.ico"};
  if (geteuid() == 0 && MakeDevice(dir.Path() / "device.ico")) {
    targets.push_back("device.ico");
  } else {
    std::cout << "device.ico not tried: only root can make a device file, where the system "
                 "lets it\n";
  }
  const std::set<std::string> before = test::FolderEntries(dir.Path());
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    const fs::file_type type = fs::symlink_status(dir.Path() / target).type();
    const test::CliOutcome o = Convert(target);
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_EQ(fs::symlink_status(dir.Path() / target).type(), type);
  }
  EXPECT_EQ(test::FolderEntries(dir.Path()), before);
  EXPECT_TRUE(fs::is_empty(dir.Path() / "folder.ico"));
}

TEST_P(CliTarget, WritesThroughALinkAndKeepsThePermissionBits) {
  fs::create_directory(dir.Path() / "icons");
  test::WriteFile(dir.File("icons/real.ico"), kOld);
  fs::permissions(dir.Path() / "icons/real.ico", fs::perms(0640));
  fs::create_symlink("icons/real.ico", dir.Path() / "link.ico");
  const test::CliOutcome o = Convert("link.ico");
  ASSERT_EQ(o.status, 0) << o.out;
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.ico"));
  EXPECT_EQ(fs::read_symlink(dir.Path() / "link.ico"), "icons/real.ico");
  const std::vector<std::uint8_t> icon = test::ReadFile(dir.File("icons/real.ico"));
  ASSERT_GE(icon.size(), 6u);
  EXPECT_EQ(std::vector<std::uint8_t>(icon.begin(), icon.begin() + 4),
            (std::vector<std::uint8_t>{0, 0, 1, 0}))
      << "an icon file's header";
  EXPECT_EQ(fs::status(dir.Path() / "icons/real.ico").permissions(), fs::perms(0640));
  EXPECT_EQ(test::FolderEntries(dir.Path() / "icons"), std::set<std::string>{"real.ico"});
}

INSTANTIATE_TEST_SUITE_P(BothRoads, CliTarget, ::testing::Values("", "-s 16,32 -d 32"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Classic" : "Modern");
                         });

}  // namespace
}  // namespace orvalen
