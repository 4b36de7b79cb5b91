// The display choice kept under "DX::" in the settings file, the card table's defaults and the
// safe-mode decision.
#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/files/Registry.h"
#include "engine/files/XmlReader.h"
#include "engine/graphics/Graphics.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kHardwareFile = "HardwareTestResults\\Hardware.registry";

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++prefix, ++text)
    {
        char a = *text;
        char b = *prefix;
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b || a == '\0')
            return false;
    }
    return true;
}

bool EqualsNoCase(const char* a, const char* b)
{
    return StartsWithNoCase(a, b) && StartsWithNoCase(b, a);
}

// The smallest window size the options offer: below it the game cannot be drawn or played.
constexpr int kSmallestWidth = 640;
constexpr int kSmallestHeight = 480;

// A stored value as the whole integer "%d" writes (an optional '-', then digits, within int); false for
// anything else ("1e9", "800px", "", blanks), which the integer reader would take in part.
bool ReadWholeInt(const String& text, int& value)
{
    const char* p = text.c_str();
    if (p == nullptr)
        return false;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (*p == '\0')
        return false;
    int64_t magnitude = 0;
    for (; *p != '\0'; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > static_cast<int64_t>(INT32_MAX) + 1)
            return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

// Whether the stored window size is as good as none: a value that does not read as a whole number, or a
// size below the smallest the options offer. A value of 0 or less is left to the reset that follows.
bool StoredSizeUnusable(Registry& cfg)
{
    bool unusable = false;
    for (const auto& [key, smallest] :
         {std::pair{"DX::ScreenWidth", kSmallestWidth}, std::pair{"DX::ScreenHeight", kSmallestHeight}})
    {
        if (cfg.Find(key) == nullptr)
            continue;
        int value = 0;
        if (!ReadWholeInt(cfg.GetString(key), value))
            unusable = true;
        else if (value <= 0)
            return false;
        else if (value < smallest)
            unusable = true;
    }
    return unusable;
}

} // namespace

void Graphics::LoadConfig()
{
    bool dxChanged = false;
    bool cardChanged = false;
    {
        Registry hw;
        hw.Load(kHardwareFile);
        dxChanged = hw.GetBool("HWTEST::DXVersionChanged");
        cardChanged = hw.GetBool("HWTEST::CardChanged");
        // Nothing changed: do not create the file where there was none.
        hw.mReadOnly = true;
    }
    Registry cfg;
    cfg.Load(kSettingsFile);
    if (cfg.Find("DX::ColorDepth") == nullptr || dxChanged || cardChanged)
        ReadDevicesXml();
    // Kept, such a size would open a window nobody can play in at every start; it is replaced the way a
    // missing one is, so the file says what is used.
    if (StoredSizeUnusable(cfg))
    {
        gDebugLog.Log("The stored window size is not a whole number or is below %d x %d: the default %d x %d "
                      "is used",
                      kSmallestWidth, kSmallestHeight, mDefaultWidth, mDefaultHeight);
        cfg.SetInt("DX::ScreenWidth", mDefaultWidth);
        cfg.SetInt("DX::ScreenHeight", mDefaultHeight);
    }
    if (cfg.Find("DX::ScreenWidth") == nullptr)
        cfg.SetInt("DX::ScreenWidth", mDefaultWidth);
    if (cfg.Find("DX::ScreenHeight") == nullptr)
        cfg.SetInt("DX::ScreenHeight", mDefaultHeight);
    if (cfg.Find("DX::ColorDepth") == nullptr)
        cfg.SetInt("DX::ColorDepth", mDefaultColorDepth);
    if (cfg.Find("DX::Fullscreen") == nullptr)
        cfg.SetBool("DX::Fullscreen", mDefaultFullscreen);
    if (cfg.Find("DX::UseCustomCursors") == nullptr)
        cfg.SetBool("DX::UseCustomCursors", false);
    mConfirmHardware = cfg.GetBool("DX::ConfirmHardware");
    mSafeModeSettingMissing = cfg.Find("DX::SafeMode") == nullptr;
    if (mSafeModeSettingMissing)
        cfg.SetBool("DX::SafeMode", mSafeModeRecommended || mSafeModeRequired);
    mWidth = cfg.GetInt("DX::ScreenWidth");
    mHeight = cfg.GetInt("DX::ScreenHeight");
    mColorDepth = cfg.GetInt("DX::ColorDepth");
    mFullscreen = cfg.GetBool("DX::Fullscreen");
    mSafeMode = cfg.GetBool("DX::SafeMode");
    mUseCustomCursors = cfg.GetBool("DX::UseCustomCursors");
    // Sizes no display can have would make every later step divide by zero or allocate nothing.
    if (mWidth <= 0 || mHeight <= 0 || mColorDepth == 0)
    {
        mWidth = 800;
        mHeight = 600;
        mColorDepth = 16;
        mFullscreen = true;
        mSafeMode = false;
    }
    mStoredWidth = mWidth;
    mStoredHeight = mHeight;
    cfg.Close();
    mConfigLoaded = true;
}

void Graphics::ReadDevicesXml()
{
    std::vector<uint8_t> bytes;
    // A missing table leaves the defaults.
    if (mCardName.Length() == 0 || !plat::ReadWholeFile("data\\devices.xml", bytes, XmlReader::kMaxFileSize))
        return;
    ApplyDevicesXml(bytes.data(), bytes.size());
}

void Graphics::ApplyDevicesXml(const void* data, size_t size)
{
    String card = mCardName;
    // The identifier's text with its trailing blanks removed.
    card.TrimRight();
    if (card.Length() == 0)
        return;
    XmlReader reader;
    reader.OpenBytes(data, size);
    for (;;)
    {
        XmlElement element;
        reader.NextElement(element);
        if (element.mEnd)
            break;
        if (!EqualsNoCase(element.mName.c_str(), "CARD") || element.CountAttributes() == 0)
            continue;
        const XmlElement name = element.GetAttribute(0);
        if (!EqualsNoCase(name.mName.c_str(), "name") || !EqualsNoCase(name.mContent.c_str(), card.c_str()))
            continue;
        XmlReader inner;
        inner.OpenString(element.mContent.c_str());
        for (;;)
        {
            XmlElement item;
            inner.NextElement(item);
            if (item.mEnd)
                break;
            const char* tag = item.mName.c_str();
            if (EqualsNoCase(tag, "DEFAULTCOLORDEPTH"))
            {
                const int depth = ParseDecimal(item.mContent.c_str());
                mDefaultColorDepth = depth == 16 || depth == 32 ? depth : 16;
            }
            else if (EqualsNoCase(tag, "DEFAULTRESOLUTION"))
            {
                String text = item.mContent;
                const int x = text.FindChar('x') >= 0 ? text.FindChar('x') : text.FindChar('X');
                if (x < 0)
                    continue;
                const int w = ParseDecimal(text.Mid(0, x).c_str());
                const int h = ParseDecimal(text.Mid(x + 1, text.Length() - x - 1).c_str());
                if (HasDisplayMode(w, h))
                {
                    mDefaultWidth = w;
                    mDefaultHeight = h;
                }
            }
            else if (EqualsNoCase(tag, "DEFAULTFULLSCREEN"))
            {
                mDefaultFullscreen = item.mContent.ToBool();
            }
            else if (EqualsNoCase(tag, "FORCESAFEMODE"))
            {
                if (!item.mContent.ToBool())
                    continue;
                if (item.CountAttributes() > 0)
                {
                    const XmlElement attr = item.GetAttribute(0);
                    if (!EqualsNoCase(attr.mName.c_str(), "dxversion"))
                        continue;
                    Registry hw;
                    hw.Load(kHardwareFile);
                    const String version = hw.GetString("HWTEST::DXVersion");
                    hw.mReadOnly = true;
                    if (!StartsWithNoCase(version.c_str(), attr.mContent.c_str()))
                        continue;
                }
                mSafeModeRecommended = true;
                mSafeModeRequired = true;
                mCardTableForcedSafeMode = true;
            }
        }
    }
}

void Graphics::SaveConfig()
{
    if (!mConfigLoaded)
        return;
    Registry cfg;
    cfg.Load(kSettingsFile);
    // Safe mode's 640 x 480 is not the player's choice: a later switch to hardware starts from the stored
    // one.
    cfg.SetInt("DX::ScreenWidth", mSafeMode ? mStoredWidth : mWidth);
    cfg.SetInt("DX::ScreenHeight", mSafeMode ? mStoredHeight : mHeight);
    cfg.SetInt("DX::ColorDepth", mColorDepth);
    cfg.SetBool("DX::Fullscreen", mFullscreen);
    cfg.SetBool("DX::UseCustomCursors", mUseCustomCursors);
    if (mConfirmHardware && !mSafeMode && mSafeModeRecommended && plat::TerminationNoted())
    {
        // Nobody is there to answer as the session ends: the player's choice stands and is asked about at
        // the next quit.
        gDebugLog.Log("The game is ending: the hardware acceleration question waits for the next quit");
    }
    else if (mConfirmHardware && !mSafeMode && mSafeModeRecommended)
    {
        const plat::BoxAnswer answer = plat::ShowMessageBox(
            mWindow,
            "Hardware Acceleration was switched on during your last session.\r\nIf this resulted in slower "
            "performance, or graphical errors, it should be switched off.\r\nWould you like to keep Hardware "
            "Acceleration switched on?",
            "Hardware Acceleration Confirmation", plat::BoxButtons::YesNo);
        if (answer != plat::BoxAnswer::Yes)
            mSafeMode = true;
        cfg.SetBool("DX::ConfirmHardware", false);
    }
    cfg.SetBool("DX::SafeMode", mSafeMode);
    cfg.Close();
}

void Graphics::ConfirmHardware()
{
    Registry cfg;
    cfg.Load(kSettingsFile);
    cfg.SetBool("DX::ConfirmHardware", true);
    cfg.Close();
    mConfirmHardware = false;
}

void Graphics::UnconfirmHardware()
{
    Registry cfg;
    cfg.Load(kSettingsFile);
    cfg.SetBool("DX::ConfirmHardware", false);
    cfg.Close();
    mConfirmHardware = false;
}

void Graphics::ForceSafeModeAfterCrash()
{
    if (!(mConfirmHardware && !mSafeMode && mSafeModeRecommended))
        return;
    Registry cfg;
    cfg.Load(kSettingsFile);
    cfg.SetBool("DX::SafeMode", true);
    cfg.Close();
}

void Graphics::RequestModeChange(bool safeMode, int width, int height)
{
    mPendingModeChange = true;
    mPendingSafeMode = safeMode;
    mPendingWidth = static_cast<float>(width);
    mPendingHeight = static_cast<float>(height);
}
