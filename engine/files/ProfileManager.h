// The player profiles: a list of names, each with its own folder "Profiles\<name>", and the current one.
// The list and the current name live in the global settings file under "Profiles" (names joined with ',')
// and "CurrentProfile".
//
// Names become folder names and list items, so a name is refused when it is empty or ".", or holds ',',
// '\', '/', "..", or a control character. Stored names are checked the same way before any folder is
// touched: a bad stored name is dropped at load, and a bad current name counts as no current profile.
// Folders are found without regard to case, so there is one profile per name without regard to case: a
// stored name that repeats an earlier one but for case is dropped at load, and deleting a profile never
// removes a folder that a remaining profile's name leads to.
#pragma once

#include "engine/base/List.h"
#include "engine/base/String.h"

class ProfileManager
{
public:
    ProfileManager();
    // Deletes the names without saving.
    virtual ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // Reads the list and the current name from file (writing the file back, or creating it empty).
    void Load(String file);
    // When loaded: writes both keys to "Profiles\CONFIG.CFG", keeping its other keys.
    bool Save();
    // Save, then forget the names.
    void Close();

    static bool IsValidName(const String& name);

    int GetCount() const { return mNames.mCount; }
    // Without regard to case.
    bool Exists(String name);
    // Adds a profile under a unique name (Bob, Bob2, Bob3, ...) and makes it current. False, changing
    // nothing, for a refused name.
    bool Add(String name);
    // Removes the profile at index and its folder; the first remaining one becomes current when the
    // current one goes.
    void Delete(int index);
    void Select(int index);
    // "" when there is no profile at index.
    String GetName(int index);
    // -1 when no profile is current.
    int GetCurrentIndex();
    // "Profiles\<current>", created if needed; with no current profile that is "Nobody".
    String GetFolder();
    String GetPath(String file);

    String mFile;
    String mCurrent;
    // String objects owned by the manager, in stored order.
    List mNames;
    bool mChanged = true;
    bool mLoaded = false;
    bool mJustCreated = false;

private:
    void DeleteNames();
    // The listed name whose folder is the folder given (as the resolver finds it), or null.
    const String* FolderOwner(const String& folder);
};
