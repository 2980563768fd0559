#include "web/ImageCache.h"

#include "tags/UserFile.h"
#include "web/CacheFile.h"
#include "web/CacheFolder.h"

#include <wx/regex.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

const int FrontCover = 3;

bool IsRealFolder(const wxString& path)
{
    struct stat st;
    return !path.empty() && lstat(path.fn_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const wxString& path)
{
    struct stat st;
    return lstat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names of the picture files of ours in folder, in position order.
std::vector<wxString> PictureNames(const wxString& folder)
{
    std::vector<wxString> names;
    if (!IsRealFolder(folder))
        return names;
    DIR* dir = opendir(folder.fn_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const wxString name = wxString::FromUTF8(entry->d_name);
        if (ImageCache::IsPictureName(name) && IsRegularFile(folder + "/" + name))
            names.push_back(name);
        if (names.size() > 1000)
            break;
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) {
        long na = 0, nb = 0;
        a.BeforeFirst('.').BeforeFirst('-').ToLong(&na);
        b.BeforeFirst('.').BeforeFirst('-').ToLong(&nb);
        return na != nb ? na < nb : a < b;
    });
    return names;
}

} // namespace

ImageCache& ImageCache::Get()
{
    static ImageCache cache;
    return cache;
}

wxString ImageCache::GetCacheImgDir(const wxString& id, const wxString& source)
{
    wxString prefix;
    wxString name;
    if (source == "amazon") {
        prefix = "a";
        name = id;
    } else if (source == "discogs") {
        prefix = "d";
        const size_t slash = id.rfind('/');
        name = slash == wxString::npos ? wxString() : id.substr(slash + 1);
    } else if (source == "lf") {
        prefix = "f";
        const size_t slash = id.rfind('/');
        const size_t dot = id.rfind('.');
        if (slash != wxString::npos && dot != wxString::npos && dot > slash + 1)
            name = id.substr(slash + 1, dot - slash - 1);
    }
    if (prefix.empty() || !CacheFolder::IsSafeComponent(name))
        return wxString();
    return prefix + "/" + name;
}

bool ImageCache::IsKey(const wxString& key)
{
    return key.length() > 2 && (key[0] == 'a' || key[0] == 'd' || key[0] == 'f') && key[1] == '/' &&
           CacheFolder::IsSafeComponent(key.substr(2));
}

bool ImageCache::IsPictureName(const wxString& name)
{
    static const wxRegEx pattern("^[0-9]{1,4}(-front)?\\.[a-z]{1,5}$", wxRE_EXTENDED);
    return pattern.Matches(name);
}

wxString ImageCache::FolderOf(const wxString& key)
{
    const wxString folder = CacheFolder::Path();
    return folder.empty() || !IsKey(key) ? wxString() : folder + "/" + key;
}

wxString ImageCache::filePath() const
{
    const wxString folder = CacheFolder::Path();
    return folder.empty() ? wxString() : folder + "/il.cache";
}

void ImageCache::load()
{
    m_covers.clear();
    m_loaded = true;
    m_order = CacheFile::ReadKeys(filePath(), Limit, IsKey);
}

void ImageCache::ensureLoaded()
{
    if (!m_loaded)
        load();
}

void ImageCache::save()
{
    if (m_loaded)
        CacheFile::WriteKeys(filePath(), m_order);
    m_order.clear();
    m_covers.clear();
    m_loaded = false;
}

bool ImageCache::exist(const wxString& id, const wxString& source) const
{
    const wxString folder = FolderOf(GetCacheImgDir(id, source));
    for (const wxString& name : PictureNames(folder)) {
        if (name.EndsWith(".png") || name.EndsWith(".jpeg") || name.EndsWith(".jpg"))
            return true;
    }
    return false;
}

std::vector<Cover> ImageCache::get(const wxString& source, const wxString& id)
{
    m_covers.clear();
    const wxString key = GetCacheImgDir(id, source);
    const wxString folder = FolderOf(key);
    for (const wxString& name : PictureNames(folder)) {
        Cover cover;
        const int type = name.Contains("-front") ? FrontCover : 0;
        if (cover.Load(wxString(), folder + "/" + name, type, folder, false))
            m_covers.push_back(cover);
    }
    if (!m_covers.empty()) {
        const auto pos = std::find(m_order.begin(), m_order.end(), key);
        if (pos != m_order.end())
            m_order.erase(pos);
        m_order.push_back(key);
    }
    return m_covers;
}

void ImageCache::DeletePictures(const wxString& folder)
{
    for (const wxString& name : PictureNames(folder))
        unlink((folder + "/" + name).fn_str());
}

void ImageCache::set(const wxString& source, const wxString& id, const std::vector<Cover>& covers)
{
    m_covers = covers;
    const wxString key = GetCacheImgDir(id, source);
    const wxString folder = FolderOf(key);
    if (folder.empty())
        return;
    if (m_order.size() >= Limit) {
        const wxString evicted = FolderOf(m_order.front());
        m_order.pop_front();
        if (!evicted.empty()) {
            DeletePictures(evicted);
            rmdir(evicted.fn_str());
        }
    }
    if (!CacheFolder::Make(folder))
        return;
    // The pictures of an earlier store go, so none of them is mixed in.
    DeletePictures(folder);
    int written = 0;
    for (size_t i = 0; i < m_covers.size(); ++i) {
        const Cover& cover = m_covers[i];
        const wxString ext = cover.fileExtension();
        if (ext.empty() || ext == "bin")
            continue;
        const wxString name =
            wxString::Format("%d%s.%s", int(i), cover.pictureType() == FrontCover ? "-front" : "", ext);
        if (IsPictureName(name) && cover.saveToFile(folder + "/" + name, UserFile::ReplaceRegular))
            ++written;
    }
    if (written == 0) {
        rmdir(folder.fn_str());
        return;
    }
    m_order.push_back(key);
}
