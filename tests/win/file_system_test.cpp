// The engine's file layer on Windows: the files it holds open are its alone; a path that
// has no Windows form is refused as a file that cannot be opened, never thrown; only a
// regular file is replaced (MoveFileExW), and a failure carries GetLastError's reason up to
// the icon writer's result; the shell hears of every file written.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file_system.h"
#include "convert/conversion_job.h"
#include "convert/error_texts.h"
#include "convert/texts.h"
#include "format/icon_file_writer.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/recording_host.h"
#include "tests/win/test_files.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {
namespace {

// What another program gets when it opens `path` while we hold it, sharing everything it
// can: true when its open succeeds.
bool OthersCanOpen(const std::string& path, DWORD access) {
  const HANDLE other = CreateFileW(Widen(path).c_str(), access,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (other == INVALID_HANDLE_VALUE) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << path;
    return false;
  }
  CloseHandle(other);
  return true;
}

// The bitmap being read may be read by others too (the preview and the conversion of one
// picture at once) but not changed; the icon being written is opened with share mode 0: no
// other program can read or change it until we let go.
TEST(FileSystemOnWindows, OpensTheBitmapForReadingAloneAndTheTemporaryIconExclusively) {
  TestFolder folder;
  const std::string bitmap = folder.WriteBitmap("a.bmp", 4, 4);
  {
    const std::unique_ptr<ReadableFile> reading = DefaultFileSystem().OpenRead(bitmap);
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(OthersCanOpen(bitmap, GENERIC_READ));
    EXPECT_FALSE(OthersCanOpen(bitmap, GENERIC_WRITE));
  }
  EXPECT_TRUE(OthersCanOpen(bitmap, GENERIC_READ | GENERIC_WRITE)) << "closed with its object";

  const auto created = DefaultFileSystem().CreateReplacing(folder.File("a.ico"));
  ASSERT_TRUE(created);
  WritableFile* writing = created->get();
  const std::vector<std::string> names = FilesIn(folder.Path());
  ASSERT_EQ(names.size(), 2u) << "the bitmap and the temporary icon";
  const std::string temporary = folder.File(names[0] == "a.bmp" ? names[1] : names[0]);
  EXPECT_FALSE(OthersCanOpen(temporary, GENERIC_READ));
  EXPECT_FALSE(OthersCanOpen(temporary, GENERIC_WRITE));
  ASSERT_TRUE(writing->Write("icon", 4));
  ASSERT_TRUE(writing->Commit());
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"a.bmp", "a.ico"}));
  EXPECT_TRUE(OthersCanOpen(folder.File("a.ico"), GENERIC_READ | GENERIC_WRITE));
}

// A file is known by its volume and its index, whatever path names it: a hard link is the
// file, another file is not, a missing one has no identity. Holding a file open, with share
// mode 0, does not hide its identity.
TEST(FileSystemOnWindows, AFileIsKnownByItsVolumeAndIndex) {
  TestFolder folder;
  const std::string a = folder.WriteBitmap("a.bmp", 4, 4);
  const std::string b = folder.WriteBitmap("b.bmp", 4, 4);
  ASSERT_TRUE(CreateHardLinkW(Widen(folder.File("link.bmp")).c_str(), Widen(a).c_str(), nullptr));
  FileSystem& files = DefaultFileSystem();
  const std::optional<FileIdentity> identity = files.IdentityOf(a);
  ASSERT_TRUE(identity);
  EXPECT_EQ(files.IdentityOf(folder.File("link.bmp")), identity);
  EXPECT_NE(files.IdentityOf(b), identity);
  EXPECT_EQ(files.IdentityOf(folder.File("none.bmp")), std::nullopt);
  const std::unique_ptr<ReadableFile> reading = files.OpenRead(a);
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(files.IdentityOf(a), identity);
}

// Bytes that are not UTF-8 (here a Chinese character cut short) have no UTF-16 form. The
// reader says it cannot open such a file, and the job reports the write with its own text.
TEST(FileSystemOnWindows, APathWithoutAWindowsFormIsRefusedNotThrown) {
  TestFolder folder;
  const std::string cut = folder.File("\xE5\x9B");  // the first two of the three bytes of 图
  RecordingHost readerHost;
  RecordingHost dialogHost;
  CIconBuilder builder(readerHost);
  EXPECT_EQ(builder.LoadBitmapFile(cut), nullptr);
  EXPECT_EQ(readerHost.messages,
            (std::vector<ShownMessage>{{texts::kOpenFileError, cut, MessageKind::Plain}}));

  IconSet set;
  ConversionJobMembers members;
  members.m_iconSet = &set;
  members.m_path = folder.WriteBitmap("a.bmp", 4, 4);
  IconRecipe recipe;
  recipe.sizes = {16};
  recipe.depth = 8;
  recipe.fit = FitMode::Copy;
  EXPECT_EQ(RunConversionJob(recipe, members, builder, dialogHost, cut + ".ico"),
            JobResult::Stopped);
  EXPECT_EQ(members.m_writeResult, IconWriteStatus::CreateFailed);
  EXPECT_EQ(dialogHost.messages,
            (std::vector<ShownMessage>{{"图标已保存，发生错误!\n恢复参数是:0", texts::kErrorCaption,
                                        MessageKind::Error}}));
  EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"a.bmp"});
}

const std::vector<std::uint8_t> kOld = {'o', 'l', 'd'};

// An icon of one image, small enough to read back whole.
std::vector<IconBlock> OneBlock() {
  IconBlock block;
  block.width = 1;
  block.height = 1;
  block.bytes = {'n', 'e', 'w'};
  return {block};
}

// A file in the way is replaced; a folder at the target is refused before anything is
// written, and so are the stale temporary files of killed runs never in the way.
TEST(FileSystemOnWindows, ReplacesOnlyARegularFile) {
  TestFolder folder;
  folder.Write("a.ico", kOld);
  for (int i = 0; i < 16; ++i) folder.Write("~ov" + std::to_string(i), kOld);
  ASSERT_TRUE(CreateDirectoryW(Widen(folder.File("folder.ico")).c_str(), nullptr));
  const std::vector<std::string> before = FilesIn(folder.Path());

  const IconWriteResult replaced =
      WriteIconBlocksWithReason(DefaultFileSystem(), folder.File("a.ico"), OneBlock());
  EXPECT_EQ(replaced.status, IconWriteStatus::Written);
  EXPECT_EQ(ReadFile(folder.File("a.ico")).size(), 6u + 16u + 3u);

  const IconWriteResult refused =
      WriteIconBlocksWithReason(DefaultFileSystem(), folder.File("folder.ico"), OneBlock());
  EXPECT_EQ(refused.status, IconWriteStatus::CreateFailed);
  ASSERT_TRUE(refused.failure);
  EXPECT_EQ(refused.failure->step, WriteStep::NotRegularFile);
  EXPECT_EQ(WriteFailureReason(*refused.failure), "not a regular file");
  EXPECT_TRUE(FilesIn(folder.File("folder.ico")).empty());
  EXPECT_EQ(FilesIn(folder.Path()), before);

  // The null device, by its name in every folder: the C run time calls it a character
  // device on Windows, and it is refused before anything is written; Wine's calls it a
  // file, and MoveFileExW refuses to put one in its place. Either way nothing is left.
  const IconWriteResult device =
      WriteIconBlocksWithReason(DefaultFileSystem(), folder.File("NUL"), OneBlock());
  EXPECT_EQ(device.status, IconWriteStatus::CreateFailed);
  ASSERT_TRUE(device.failure);
  EXPECT_TRUE(device.failure->step == WriteStep::NotRegularFile ||
              device.failure->step == WriteStep::Replace)
      << static_cast<int>(device.failure->step) << " " << device.failure->reason.message();
  EXPECT_EQ(FilesIn(folder.Path()), before);
}

// GetLastError's code comes up as the reason, with the system's own words, and compares
// equal to the portable condition; the file in the way is left as it was.
TEST(FileSystemOnWindows, CarriesTheSystemsReasonOfAFailure) {
  TestFolder folder;
  // Another program holds the icon open and shares nothing: it cannot be replaced.
  const std::string held = folder.Write("held.ico", kOld);
  const HANDLE holder =
      CreateFileW(Widen(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const struct {
    std::string target;
    WriteStep step;
    std::errc reason;
  } cases[] = {
      {held, WriteStep::Replace, std::errc::permission_denied},
      {folder.File("absent\\x.ico"), WriteStep::CreateTemporary,
       std::errc::no_such_file_or_directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const IconWriteResult result =
        WriteIconBlocksWithReason(DefaultFileSystem(), c.target, OneBlock());
    EXPECT_EQ(result.status, IconWriteStatus::CreateFailed);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->step, c.step);
    EXPECT_EQ(result.failure->reason, c.reason)
        << result.failure->reason.value() << ": " << result.failure->reason.message();
    EXPECT_STREQ(result.failure->reason.category().name(), "windows");
    // The system's words, in its language ("访问被拒绝" under Wine's Chinese locale), without
    // the full stop that closes them.
    const std::string words = WriteFailureReason(*result.failure);
    ASSERT_FALSE(words.empty());
    EXPECT_NE(result.failure->reason.message().find(words.substr(1)), std::string::npos) << words;
    EXPECT_FALSE(words.ends_with(".") || words.ends_with("\u3002") || words.ends_with("\n"))
        << words;
  }
  CloseHandle(holder);
  EXPECT_EQ(ReadFile(held), kOld);
  EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"held.ico"});
}

// What the shell tells a window that watches a folder: each event with the path it names.
// The shell may send its message as well as post it, so the window's procedure takes it.
class FolderWatch {
 public:
  using Event = std::pair<LONG, std::string>;

  explicit FolderWatch(const std::string& folder) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &FolderWatch::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);  // already registered by an earlier watch: that one serves
    m_window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_folder = ILCreateFromPathW(Widen(folder).c_str());
    // Recursive: Wine tells a watch that is not of the folder's own changes only.
    const SHChangeNotifyEntry entry{m_folder, TRUE};
    m_registration = SHChangeNotifyRegister(
        m_window, SHCNRF_ShellLevel | SHCNRF_InterruptLevel | SHCNRF_NewDelivery, SHCNE_ALLEVENTS,
        kMessage, 1, &entry);
  }
  ~FolderWatch() {
    if (m_registration != 0) SHChangeNotifyDeregister(m_registration);
    ILFree(m_folder);
    DestroyWindow(m_window);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool Watching() const { return m_window != nullptr && m_folder != nullptr && m_registration; }

  // The events that have arrived after `waitMs` of pumping this thread's messages.
  const std::vector<Event>& Events(DWORD waitMs) {
    const ULONGLONG end = GetTickCount64() + waitMs;
    while (GetTickCount64() < end) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(20);
    }
    return m_events;
  }

 private:
  static constexpr UINT kMessage = WM_APP + 27;
  static constexpr wchar_t kClassName[] = L"OrvalenFolderWatch";

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* watch = reinterpret_cast<FolderWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message != kMessage || watch == nullptr) {
      return DefWindowProcW(window, message, wParam, lParam);
    }
    PIDLIST_ABSOLUTE* items = nullptr;
    LONG event = 0;
    const HANDLE lock = SHChangeNotification_Lock(reinterpret_cast<HANDLE>(wParam),
                                                  static_cast<DWORD>(lParam), &items, &event);
    wchar_t path[MAX_PATH] = {};
    if (lock != nullptr && items != nullptr && items[0] != nullptr) {
      SHGetPathFromIDListW(items[0], path);
    }
    if (lock != nullptr) SHChangeNotification_Unlock(lock);
    watch->m_events.emplace_back(event, Narrow(path));
    return 0;
  }

  HWND m_window = nullptr;
  PIDLIST_ABSOLUTE m_folder = nullptr;
  ULONG m_registration = 0;
  std::vector<Event> m_events;
};

// Explorer shows a new or replaced icon at once: the shell is told of the file with its
// full path, as created or as updated; a write that fails tells it nothing.
TEST(FileSystemOnWindows, TellsTheShellOfEachFileWritten) {
  TestFolder folder;
  FolderWatch watch(folder.Path());
  ASSERT_TRUE(watch.Watching()) << "the shell cannot watch " << folder.Path();
  const std::string icon = folder.File("new.ico");
  ASSERT_EQ(WriteIconBlocks(DefaultFileSystem(), icon, OneBlock()), IconWriteStatus::Written);
  ASSERT_EQ(WriteIconBlocks(DefaultFileSystem(), icon, OneBlock()), IconWriteStatus::Written);
  EXPECT_EQ(WriteIconBlocks(DefaultFileSystem(), folder.File("absent\\x.ico"), OneBlock()),
            IconWriteStatus::CreateFailed);
  const std::vector<FolderWatch::Event> expected = {{SHCNE_CREATE, icon}, {SHCNE_UPDATEITEM, icon}};
  EXPECT_EQ(watch.Events(500), expected);
}

}  // namespace
}  // namespace orvalen::test
