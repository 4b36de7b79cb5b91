// The crash text from a record: modules and sections, the stack walk, the system summary, the report
// text, and readers that survive damaged records and module files.
#include "engine/base/ParseString.h"
#include "engine/crash/CrashReporter.h"
#include "engine/crash/VersionInfo.h"
#include "engine/files/Registry.h"
#include "platform/Elf.h"
#include "platform/Fault.h"
#include "platform/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A small ELF file: the null section, .text at 0x1000 (0x2000 bytes), a section not loaded, .data at
// 0x4000 (0x100 bytes).
std::vector<uint8_t> SmallElf()
{
    Elf64_Ehdr header{};
    memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    // The section table starts right behind the 64-byte header, and its four 64-byte entries end
    // the file at byte 320. Cutting a single byte off the end therefore leaves the last entry
    // incomplete, which the damaged-file test relies on.
    header.e_shoff = sizeof header;
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = 4;
    Elf64_Shdr sections[4]{};
    sections[1] = {0, SHT_PROGBITS, SHF_ALLOC | SHF_EXECINSTR, 0x1000, 0x1000, 0x2000, 0, 0, 16, 0};
    // This section has no SHF_ALLOC flag but covers 0 to 0x80 by its address and size. A lookup
    // that ignored the flag would wrongly place address 0x10 in it.
    sections[2] = {0, SHT_PROGBITS, 0, 0, 0x3000, 0x80, 0, 0, 1, 0};
    sections[3] = {0, SHT_PROGBITS, SHF_ALLOC | SHF_WRITE, 0x4000, 0x3100, 0x100, 0, 0, 8, 0};
    std::vector<uint8_t> bytes(sizeof header + sizeof sections);
    memcpy(bytes.data(), &header, sizeof header);
    memcpy(bytes.data() + sizeof header, sections, sizeof sections);
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Opening for output truncates the file, so a shorter image written over the same path leaves
    // no tail of the longer one before it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

CrashAppInfo Info()
{
    CrashAppInfo info;
    // A CrashAppInfo without this set stands for a process that had no application object.
    // BuildCrashText then gives "(null)" in place of a text.
    info.mHasApp = true;
    info.mName = "Mopplet Prime";
    info.mVersion = "1.0";
    info.mStartTick = 1000;
    // The difference is 3725999 ms. The 999 ms must be dropped and not rounded up, so 3725 whole
    // seconds give the run time 01:02:05.
    info.mFaultTick = 1000 + 3725 * 1000 + 999;
    info.mWidth = 1024;
    info.mHeight = 768;
    info.mColorDepth = 32;
    return info;
}

} // namespace

TEST(CrashText, SectionsOfAModuleFile)
{
    std::vector<plat::ElfSection> sections;
    const std::vector<uint8_t> elf = SmallElf();
    ASSERT_TRUE(plat::ParseElfSections(elf.data(), elf.size(), sections));
    ASSERT_EQ(sections.size(), 4u);
    struct Case
    {
        uint64_t address;
        bool found;
        uint32_t index;
        uint64_t offset;
    };
    // An address is found in a loaded section from its start up to and including the byte after
    // its end: .text runs from 0x1000 for 0x2000 bytes, so 0x3000 still gives section 1 with
    // offset 0x2000, while 0x3001 lies in the gap before .data. The end counts because the return
    // address of a call that closes a section points there.
    for (const Case& c :
         {Case{0x2234, true, 1, 0x1234}, Case{0x1000, true, 1, 0}, Case{0x3000, true, 1, 0x2000},
          Case{0x3001, false, 0, 0}, Case{0x4050, true, 3, 0x50}, Case{0x10, false, 0, 0}})
    {
        SCOPED_TRACE(c.address);
        uint32_t index = 0;
        uint64_t offset = 0;
        EXPECT_EQ(plat::FindElfSection(sections, c.address, index, offset), c.found);
        // The index and offset are compared just for addresses that are found; what they hold
        // after a failed lookup is not part of the contract.
        if (c.found)
        {
            EXPECT_EQ(index, c.index);
            EXPECT_EQ(offset, c.offset);
        }
    }
    // On Linux this link leads to the running test program, so the reader also meets a file
    // written by a real linker, not just the hand-made one.
    EXPECT_TRUE(plat::ReadElfSections("/proc/self/exe", sections));
    EXPECT_GT(sections.size(), 1u);
}

TEST(CrashText, DamagedModuleFilesHaveNoSections)
{
    const std::vector<uint8_t> good = SmallElf();
    std::vector<std::vector<uint8_t>> bad;
    // An empty file: the parser gets length 0 and a data pointer that may be null, so it has to
    // look at the length before reading.
    bad.emplace_back();
    bad.emplace_back(good.begin(), good.begin() + 40); // short header
    bad.emplace_back(good.begin(), good.end() - 1);    // table cut
    bad.push_back(good);
    bad.back()[EI_CLASS] = ELFCLASS32; // another class
    bad.push_back(good);
    bad.back()[1] = 'X'; // not ELF
    bad.push_back(good);
    // The offset is the largest 64-bit value. Adding the 256-byte table to it wraps to 255, which
    // is less than the file's 320 bytes, so a bounds check made by plain addition would let it
    // through.
    reinterpret_cast<Elf64_Ehdr*>(bad.back().data())->e_shoff = ~0ull; // table far outside
    testing_support::TempFolder folder;
    for (size_t i = 0; i < bad.size(); ++i)
    {
        SCOPED_TRACE(i);
        // A new vector for each file, so that finding it empty says something about this parse and
        // not about an earlier one.
        std::vector<plat::ElfSection> sections;
        EXPECT_FALSE(plat::ParseElfSections(bad[i].data(), bad[i].size(), sections));
        EXPECT_TRUE(sections.empty());
        // The same bytes go through the file reader as well, which has to refuse what the parser
        // refuses.
        WriteFile(folder.Real("m.so"), bad[i]);
        EXPECT_FALSE(plat::ReadElfSections(folder.Real("m.so"), sections));
    }
    std::vector<plat::ElfSection> sections;
    EXPECT_FALSE(plat::ReadElfSections(folder.Real("missing.so"), sections));
}

TEST(CrashText, ModuleAndStackWalkFromARecord)
{
    testing_support::TempFolder folder;
    const std::string path = folder.Real("libgame.so");
    WriteFile(path, SmallElf());
    plat::FaultRecord record;
    record.modules.push_back({path, 0x7f0000000000, 0x7f0000000000, 0x7f0000010000});
    // The module is mapped at 0x7f0000000000 and the section addresses in its file count from
    // there. Taking the base off gives 0x2234, and taking off .text's 0x1000 gives offset 0x1234
    // in section 1, printed as 0001:00001234.
    const uint64_t inText = 0x7f0000000000 + 0x1000 + 0x1234;
    record.instruction = inText;
    // The faulting instruction, a return address in .data's last byte, one outside every module.
    record.frames = {inText, 0x7f0000000000 + 0x4100, 0x1234};
    CrashReporter reporter;
    const String text = reporter.BuildCrashText(record, Info());
    // The second frame is 0x4100 into the module, the end of .data, and so reads 0003:00000100.
    // The third lies in no module and still gets an entry of zeros, which keeps the number of
    // STACKWALK entries equal to the number of frames.
    const std::string expected = "<MODULE>" + path +
                                 "</MODULE><STACKWALK>0001:00001234</STACKWALK>"
                                 "<STACKWALK>0003:00000100</STACKWALK><STACKWALK>0000:00000000</STACKWALK>"
                                 "<PRODUCT>Mopplet Prime</PRODUCT><VERSION>1.0</VERSION>"
                                 "<RUNTIME>01:02:05</RUNTIME><FULLSCREEN>false</FULLSCREEN>"
                                 "<SAFEMODE>false</SAFEMODE><RESOLUTION>1024 x 768 : 32</RESOLUTION><OS>";
    // The comparison stops at the OS tag because the text after it depends on the machine running
    // the test.
    EXPECT_EQ(std::string(text.c_str()).substr(0, expected.size()), expected);
    // Info sets no extended info, and the tag is then left out altogether instead of being written
    // empty.
    EXPECT_EQ(std::string(text.c_str()).find("EXTENDED_INFO"), std::string::npos);

    // A fault outside every module leaves MODULE empty.
    record.instruction = 0x10;
    record.frames = {0x10};
    // Searching backwards from position 0 can match just at the start, so a result of 0 means the
    // text begins with this string.
    EXPECT_EQ(std::string(reporter.BuildCrashText(record, Info()).c_str())
                  .rfind("<MODULE></MODULE><STACKWALK>"
                         "0000:00000000</STACKWALK><PRO",
                         0),
              0u);

    CrashAppInfo none;
    EXPECT_STREQ(reporter.BuildCrashText(record, none).c_str(), "(null)");
}

TEST(CrashText, SystemSummary)
{
    CrashAppInfo info = Info();
    info.mFullscreen = true;
    info.mSafeMode = true;
    info.mExtendedInfo = "level 3";
    // The tick count wraps between start and fault; hours are not limited to a day.
    info.mStartTick = 0xFFFFFC18u;
    // The start tick is 1000 ms before the 32-bit counter wraps, and this tick is 360004000 ms
    // after the wrap. Unsigned subtraction gives 360005000 ms, which is 100 hours and 5 seconds.
    info.mFaultTick = 100u * 3600u * 1000u + 5000u - 1000u;
    const std::string text = CrashReporter::SystemInfo(info).c_str();
    EXPECT_EQ(text.rfind("<PRODUCT>Mopplet Prime</PRODUCT><VERSION>1.0</VERSION><RUNTIME>100:00:05</RUNTIME>"
                         "<FULLSCREEN>true</FULLSCREEN><SAFEMODE>true</SAFEMODE>"
                         "<RESOLUTION>1024 x 768 : 32</RESOLUTION><OS>Linux ",
                         0),
              0u)
        << text;
    // Info gives no driver version, so the DDRAW tag falls back to what this process reports for
    // ddraw.dll. That depends on whether an earlier test noted a driver, hence the expected text
    // is asked for here and not written out.
    EXPECT_NE(text.find("</OS><DDRAW>" + std::string(gVersionInfo.GetProductVersion("ddraw.dll").c_str()) +
                        "</DDRAW><EXTENDED_INFO>level 3</EXTENDED_INFO>"),
              std::string::npos)
        << text;
}

TEST(CrashText, VersionTexts)
{
    EXPECT_EQ(std::string(gVersionInfo.GetWindowsVersion().c_str()).rfind("Linux ", 0), 0u);
    EXPECT_STREQ(gVersionInfo.GetProductVersion("nosuch.dll").c_str(), "(not found)");
    EXPECT_STREQ(gVersionInfo.GetProductVersion("").c_str(), "(not found)");
    // The display driver answers only once a display has noted its text.
    plat::NoteDriverVersion("");
    // Noting an empty text first makes this answer independent of earlier tests, since the noted
    // text belongs to the whole process. The file name is matched without regard to case: this
    // spelling and the lower-case one below both reach the driver text.
    EXPECT_STREQ(gVersionInfo.GetProductVersion("DDraw.dll").c_str(), "(not found)");
    plat::NoteDriverVersion("Mesa llvmpipe 4.5");
    EXPECT_STREQ(gVersionInfo.GetProductVersion("DDraw.dll").c_str(), "Mesa llvmpipe 4.5");
    // A driver text of 400 characters comes back cut to 255.
    plat::NoteDriverVersion(std::string(400, 'x'));
    EXPECT_EQ(gVersionInfo.GetProductVersion("ddraw.dll").Length(), 255);
}

TEST(CrashText, DriverTextComesFromTheFaultingProcess)
{
    CrashAppInfo info = Info();
    // The text may be built in a process other than the one that faulted, so a version carried in
    // the info takes precedence over the version noted locally.
    info.mDriverVersion = "Mesa llvmpipe 4.5";
    const std::string text = CrashReporter::SystemInfo(info).c_str();
    EXPECT_NE(text.find("<DDRAW>Mesa llvmpipe 4.5</DDRAW>"), std::string::npos) << text;
}

TEST(CrashText, ReportTextAndItsEscaping)
{
    // The application name is put in lower case with underscores for blanks and stands before the
    // XML, parted from it by one blank. An empty user text leaves the USER tag out.
    const String plain = CrashReporter::BuildReportText("Mopplet Prime", "<VERSION>1.0</VERSION>", "");
    EXPECT_STREQ(plain.c_str(), "mopplet_prime <ERRORREPORT><VERSION>1.0</VERSION></ERRORREPORT>");
    ParseString escaped(plain.c_str());
    escaped.UrlEscape();
    // The blank becomes %20 and the angle brackets %3c and %3e, with lower-case hex digits;
    // letters and the underscore pass unchanged.
    EXPECT_EQ(std::string(escaped.c_str()).rfind("mopplet_prime%20%3cERRORREPORT%3e", 0), 0u);
    EXPECT_STREQ(CrashReporter::BuildReportText("A B C", "x", "it froze").c_str(),
                 "a_b_c <ERRORREPORT>x<USER>it froze</USER></ERRORREPORT>");
}

TEST(CrashText, DamagedRecordsAreRefused)
{
    plat::FaultRecord record;
    EXPECT_FALSE(plat::ParseFaultRecord(nullptr, 0, record));
    std::vector<uint8_t> noise(4096);
    // The fill is computed rather than random, so a failure can be repeated with the same bytes.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 37 + 11);
    EXPECT_FALSE(plat::ParseFaultRecord(noise.data(), noise.size(), record));
    // The same noise with a readable eight-byte opening has to be refused as well; the opening
    // alone does not make a record.
    memcpy(noise.data(), "MOPFLT01", 8);
    EXPECT_FALSE(plat::ParseFaultRecord(noise.data(), noise.size(), record));
    testing_support::TempFolder folder;
    EXPECT_FALSE(plat::ReadFaultRecord(folder.Real("missing"), record));

    // Application data cut inside an entry.
    CrashAppInfo info;
    // An entry is a tag byte, a two-byte length with the low byte first, and the characters: 1 + 2
    // + 5 = 8. The length is passed explicitly because the literal contains a zero byte, where a
    // plain C string would end.
    const std::string whole("N\x05\x00Hello", 8);
    EXPECT_TRUE(CrashReporter::ParseAppInfo(whole, info));
    EXPECT_STREQ(info.mName.c_str(), "Hello");
    // The cuts from 1 to 7 fall after the tag, inside the length, and at or inside the characters.
    // Starting at 1 leaves out empty data, which has no entry to damage.
    for (size_t cut = 1; cut < whole.size(); ++cut)
        EXPECT_FALSE(CrashReporter::ParseAppInfo(whole.substr(0, cut), info)) << cut;
}

TEST(CrashText, ExtendedInfoIsCopiedWholeOrNotAtAll)
{
    // The fault path's copy is overtaken by notes: another thread interrupts it again and again with a
    // signal whose handler notes the next two texts, as a thread that keeps noting could do between any two
    // instructions of the copy. Every copy holds one noted text whole (each repeats its own number, at a
    // length of its own) or none.

    // The handler's own texts, none made while it runs.
    static std::vector<String> notes;
    // Static, like the texts, because a handler made from a lambda must not capture anything. Both
    // are set again below so that a repeated run of the test starts from the same state.
    static std::atomic<size_t> noted;
    notes.clear();
    noted = 1;
    std::vector<std::string> texts;
    for (int i = 0; i < 16; ++i)
    {
        std::string text;
        while (text.size() < 1200u + 50u * static_cast<unsigned>(i))
            text += std::to_string(i) + ";";
        texts.push_back(text);
        notes.push_back(String(text.c_str()));
    }
    struct sigaction noting = {};
    // The handler takes the next index on each turn, wrapping after 16 texts. Starting from 1, it
    // raises the counter by two per signal, so 2001 is reached after 1000 signals.
    noting.sa_handler = [](int)
    {
        for (int k = 0; k < 2; ++k)
            gCrashReporter.NoteExtendedInfo(notes[noted++ % notes.size()]);
    };
    noting.sa_flags = SA_RESTART;
    gCrashReporter.NoteExtendedInfo(notes[0]);
    struct sigaction before;
    // This check returns from the test on failure and so has to come before the thread starts:
    // destroying a thread that was not joined ends the program.
    ASSERT_EQ(sigaction(SIGUSR1, &noting, &before), 0);
    std::atomic<bool> done{false};
    // The handle is taken here, in the copying thread. Inside the lambda pthread_self would name
    // the interrupter, and the signals would miss the copy.
    const pthread_t copier = pthread_self();
    std::thread interrupter(
        [&]
        {
            while (!done)
            {
                pthread_kill(copier, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        });
    int whole = 0;
    int left = 0;
    std::vector<std::string> mixed;
    std::vector<char> out(plat::kFaultDataSize);
    // Until a thousand interruptions have come, within a bound on the copies.
    for (int copy = 0; copy < 200000 && noted < 2001; ++copy)
    {
        // A new info for each copy, so that an extended text left out of the data reads as empty
        // and not as the one from the pass before.
        CrashAppInfo info;
        const size_t used = CrashReporter::WriteFaultData(out.data(), out.size());
        if (!CrashReporter::ParseAppInfo(std::string(out.data(), used), info))
            mixed.push_back("a damaged record");
        // The number at the front picks the text to compare with: a copy that starts "12;" must
        // equal texts[12] to the last character. A mix of two notes fails that comparison and is
        // kept for the failure message.
        const std::string text = info.mExtendedInfo.c_str();
        if (text.empty())
            ++left;
        else if (const int i = atoi(text.c_str()); i >= 0 && i < 16 && text == texts[i])
            ++whole;
        else if (mixed.size() < 3)
            mixed.push_back(text);
    }
    // The sender has to be gone before the old handler returns, because the default action of
    // SIGUSR1 ends the process.
    done = true;
    interrupter.join();
    // A signal still on its way is taken here, before the handler goes.
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    // Blocking comes first, as sigtimedwait is meant for blocked signals; a pending one then waits
    // to be collected instead of running the handler.
    pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
    // A zero timeout makes sigtimedwait poll: it takes what is pending and fails at once when
    // nothing is left, which ends the loop.
    const timespec now{};
    while (sigtimedwait(&usr1, nullptr, &now) == SIGUSR1)
    {
    }
    sigaction(SIGUSR1, &before, nullptr);
    pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
    // The reporter is global, so its text is emptied for the tests that follow.
    gCrashReporter.NoteExtendedInfo(String(""));
    EXPECT_TRUE(mixed.empty()) << mixed.front();
    // A copy is left out only while it is overtaken again and again.
    EXPECT_GT(whole, 0) << left << " left out";
}

TEST(CrashText, SafeModeFallback)
{
    struct Case
    {
        bool confirm, safe, recommended, stored;
    };
    // The first case meets the three conditions: confirmation asked for, safe mode off, safe mode
    // recommended. Each of the others changes one of them, and then nothing may be stored.
    for (const Case& c : {Case{true, false, true, true}, Case{false, false, true, false},
                          Case{true, true, true, false}, Case{true, false, false, false}})
    {
        // A new folder for each case, so that the flag stored by the first cannot be read back in
        // a later one.
        testing_support::TempFolder folder;
        CrashAppInfo info = Info();
        info.mConfirmHardware = c.confirm;
        info.mSafeMode = c.safe;
        info.mSafeModeRecommended = c.recommended;
        EXPECT_EQ(CrashReporter::ApplySafeModeFallback(info), c.stored);
        // A separate Registry reads the setting back from the file, which shows that it was
        // written out; where nothing was stored the value reads as false.
        Registry config;
        config.Load("Profiles\\CONFIG.CFG");
        EXPECT_EQ(config.GetBool("DX::SafeMode"), c.stored);
    }
}

TEST(CrashText, RemovingTheCaptureRestoresTheHandlersFoundFirst)
{
    struct sigaction before;
    // With a null new action sigaction just reports the current one and changes nothing.
    sigaction(SIGSEGV, nullptr, &before);
    // Installed twice, as every new application object does: our own handler is never the one kept.
    ASSERT_TRUE(plat::InstallFaultCapture(nullptr));
    ASSERT_TRUE(plat::InstallFaultCapture(nullptr));
    struct sigaction during;
    sigaction(SIGSEGV, nullptr, &during);
    EXPECT_NE(reinterpret_cast<void*>(during.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
    // The handler runs on the alternate signal stack. Without that, a fault caused by a full stack
    // would leave it no room to run.
    EXPECT_TRUE((during.sa_flags & SA_ONSTACK) != 0);
    // One removal undoes both installs: the handler from before the first comes back, with no
    // count kept of the installs.
    plat::RemoveFaultCapture();
    struct sigaction after;
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
    EXPECT_FALSE(plat::FaultCaptureInstalled());
}
