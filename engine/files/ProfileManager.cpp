/*
 * Keeps the list of profile names and the current one in memory, between a Load and a Save that go
 * through Registry. Add, Delete and Select change only this memory, except that Delete also
 * removes a folder from disk; Save or Close makes the list lasting. Names are matched through
 * SameName and checked by IsValidName before a folder is made or deleted. GetFolder creates the
 * current profile's folder when it is asked for.
 */
#include "engine/files/ProfileManager.h"

#include "engine/DebugLog.h"
#include "engine/files/IOBuffer.h"
#include "engine/files/Registry.h"
#include "platform/Files.h"

#include <cstring>
#include <string>

// Each walk over mNames pairs this with its own number, 0 to 5 so far; a new walk needs an unused
// one.
static const char kSite[] = "ProfileManager";

namespace
{

// Folds only A to Z; other bytes must match exactly.
bool SameName(const String& a, const String& b)
{
    const char* p = a.c_str();
    const char* q = b.c_str();
    for (; *p != 0 && *q != 0; ++p, ++q)
    {
        char x = (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
        char y = (*q >= 'A' && *q <= 'Z') ? static_cast<char>(*q - 'A' + 'a') : *q;
        if (x != y)
            return false;
    }
    // True only when both texts end together, so "Bob" and "Bob2" differ.
    return *p == *q;
}

String ProfileFolder(const String& name)
{
    return String("Profiles\\") + name;
}

} // namespace

ProfileManager::ProfileManager() = default;

ProfileManager::~ProfileManager()
{
    DeleteNames();
}

bool ProfileManager::IsValidName(const String& name)
{
    const char* text = name.c_str();
    if (text[0] == 0 || std::strcmp(text, ".") == 0 || std::strstr(text, "..") != nullptr)
        return false;
    for (const char* p = text; *p != 0; ++p)
    {
        // Unsigned, so that bytes from 0x80 up do not turn negative and get refused as control
        // characters.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == ',' || c == '\\' || c == '/')
            return false;
    }
    return true;
}

void ProfileManager::DeleteNames()
{
    LIST_LOOP(String, name, mNames, kSite, 0)
    {
        delete name;
    }
    mNames.Clear();
}

void ProfileManager::Load(String file)
{
    DeleteNames();
    mFile = file;
    String list;
    {
        // The inner scope ends the Registry early: its destructor closes it, which writes the file
        // back before the names are processed.
        Registry registry;
        registry.Load(file.c_str());
        list = registry.GetString("Profiles");
        mCurrent = registry.GetString("CurrentProfile");
    }

    for (String token = list.FirstToken(',', false); !token.IsNull(); token = list.NextToken(',', false))
    {
        if (!IsValidName(token))
        {
            gDebugLog.Log("Profile name \"%s\" is not usable; dropped", token.c_str());
            continue;
        }
        // Names that differ only by case share one folder: the first spelling is the profile.
        if (Exists(token))
        {
            gDebugLog.Log("Profile name \"%s\" repeats an earlier one but for case; dropped", token.c_str());
            continue;
        }
        mNames.Add(new String(token));
    }

    if (!mCurrent.IsNull() && mCurrent.Length() > 0 && !IsValidName(mCurrent))
    {
        gDebugLog.Log("Current profile name \"%s\" is not usable; no profile is current", mCurrent.c_str());
        mCurrent = "";
    }
    // Only a null name falls back to the first profile.
    if (mCurrent.IsNull() && mNames.mCount > 0)
        mCurrent = *mNames.Get<String>(0);
    // The current profile takes the listed spelling, so its folder is the one the list means.
    if (const int index = GetCurrentIndex(); index >= 0)
        mCurrent = *mNames.Get<String>(index);
    mLoaded = true;
}

bool ProfileManager::Save()
{
    // Before Load the list is empty, and saving it would wipe the stored names.
    if (!mLoaded)
        return false;
    std::string list;
    LIST_LOOP(String, name, mNames, kSite, 1)
    {
        // Names need no escaping, as IsValidName refuses ','.
        if (!list.empty())
            list += ',';
        list += name->c_str();
    }
    Registry registry;
    // Registry writes the file anew from its entries, so the existing keys must be loaded first.
    // The target is this fixed file, not mFile.
    registry.Load(kSettingsFile);
    registry.SetString("Profiles", list.c_str());
    registry.SetString("CurrentProfile", mCurrent.c_str());
    return registry.Close();
}

void ProfileManager::Close()
{
    // Must come before DeleteNames, or an empty list would be saved.
    Save();
    DeleteNames();
    mLoaded = false;
}

bool ProfileManager::Exists(String name)
{
    LIST_LOOP(String, existing, mNames, kSite, 2)
    {
        if (SameName(*existing, name))
            return true;
    }
    return false;
}

bool ProfileManager::Add(String name)
{
    if (!IsValidName(name))
        return false;
    // With Bob and Bob2 listed, adding "bob" tries "bob", then "bob2", then settles on "bob3". The
    // suffix is put on name, not on the last candidate, so "bob23" never arises.
    String candidate = name;
    int n = 2;
    // Every pass that finds the candidate raises n, so this ends after at most one pass per name.
    for (bool found = true; found;)
    {
        found = false;
        String suffix;
        LIST_LOOP(String, existing, mNames, kSite, 3)
        {
            if (SameName(*existing, candidate))
            {
                suffix = FormatString("%d", n);
                ++n;
                found = true;
            }
        }
        if (found)
            candidate = name + suffix;
    }
    mNames.Add(new String(candidate));
    mCurrent = candidate;
    mJustCreated = true;
    mChanged = true;
    return true;
}

void ProfileManager::Delete(int index)
{
    mJustCreated = false;
    String* name = mNames.Get<String>(index);
    if (name == nullptr)
        return;
    // Taken out before FolderOwner runs, so that only the remaining names are searched. The String
    // itself is still needed below and is deleted last.
    mNames.RemoveAt(index);
    // The check keeps the delete inside the profile's own folder whatever the list was given.
    if (IsValidName(*name))
    {
        if (const String* owner = FolderOwner(ProfileFolder(*name)))
            gDebugLog.Log("Profile \"%s\" removed; its folder stays, as profile \"%s\" uses it",
                          name->c_str(), owner->c_str());
        else
            DeleteFolder(ProfileFolder(*name));
    }
    if (SameName(*name, mCurrent))
    {
        if (mNames.mCount > 0)
            mCurrent = *mNames.Get<String>(0);
        else
            mCurrent = String();
    }
    delete name;
    mChanged = true;
}

// Compares resolved paths instead of names, so differently spelled names that lead to one folder
// are recognised. Null also when the folder does not resolve.
const String* ProfileManager::FolderOwner(const String& folder)
{
    std::string real;
    if (!plat::ResolvePath(folder.c_str(), real))
        return nullptr;
    ListCursor* cursor = mNames.GetCursor(kSite, 5);
    for (String* name = mNames.First<String>(cursor); name != nullptr; name = mNames.Next<String>(cursor))
    {
        std::string other;
        if (IsValidName(*name) && plat::ResolvePath(ProfileFolder(*name).c_str(), other) && other == real)
            return name;
    }
    return nullptr;
}

void ProfileManager::Select(int index)
{
    String* name = mNames.Get<String>(index);
    if (name == nullptr)
        return;
    // Selecting the profile that is already current keeps the mark set by Add.
    if (*name != mCurrent)
        mJustCreated = false;
    mCurrent = *name;
}

String ProfileManager::GetName(int index)
{
    String* name = mNames.Get<String>(index);
    return name != nullptr ? *name : String("");
}

// Also -1 when the current name is not in the list, as can happen with "Nobody".
int ProfileManager::GetCurrentIndex()
{
    ListCursor* cursor = mNames.GetCursor(kSite, 4);
    int index = 0;
    for (String* name = mNames.First<String>(cursor); name != nullptr; name = mNames.Next<String>(cursor))
    {
        if (SameName(*name, mCurrent))
            return index;
        ++index;
    }
    return -1;
}

String ProfileManager::GetFolder()
{
    // This changes mCurrent itself, so a later Save stores "Nobody" as the current profile. It is
    // not added to mNames.
    if (mCurrent.IsNull() || mCurrent.Length() == 0 || !IsValidName(mCurrent))
        mCurrent = "Nobody";
    // The parent must exist before the profile's own folder can be made.
    plat::MakeFolder("Profiles");
    String folder = ProfileFolder(mCurrent);
    plat::MakeFolder(folder.c_str());
    return folder;
}

String ProfileManager::GetPath(String file)
{
    // Asking for a path creates the folder too: for Bob, "a.dat" gives "Profiles\Bob\a.dat".
    return GetFolder() + String("\\") + file;
}
