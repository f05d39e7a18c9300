/*
 * Reads and writes zip archives through libzip, turning its failures into Error exceptions. A
 * ZipReader opens the archive once and lists its members; read() then inflates one of them by its
 * index in pieces of up to 64 KiB. write_zip() builds a new archive at the temporary path that
 * write_atomically() hands it, and closes it there.
 */
#include "support/zip_archive.h"

#include "support/atomic_file.h"
#include "support/error.h"

#include <zip.h>

namespace {

using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

Archive open_archive(const QString& path, int flags)
{
    int code = 0;
    if (zip_t* archive = zip_open(qUtf8Printable(path), flags, &code))
        return {archive, zip_discard};
    // A failed zip_open leaves no archive to ask, so the reason is copied out of a temporary error
    // object before that is freed.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw Error("无法打开压缩文件：" + reason);
}

// The upper 16 bits hold the Unix mode. A symbolic link's 0120777 masks to 0120000, neither file
// nor folder, so it is special. A member without kind bits, or from another system, is not.
bool is_special(zip_t* archive, zip_uint64_t index)
{
    constexpr zip_uint32_t KIND = 0170000, FILE = 0100000, FOLDER = 0040000; // Unix mode bits
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
    const zip_uint32_t kind = (attributes >> 16) & KIND;
    return system == ZIP_OPSYS_UNIX && kind != 0 && kind != FILE && kind != FOLDER;
}

} // namespace

ZipReader::ZipReader(const QString& path) : _archive(open_archive(path, ZIP_RDONLY))
{
    const auto count = zip_uint64_t(zip_get_num_entries(_archive.get(), 0));
    for (zip_uint64_t index = 0; index < count; ++index) {
        zip_stat_t status;
        if (zip_stat_index(_archive.get(), index, 0, &status) != 0)
            throw Error(zip_strerror(_archive.get()));
        _members.push_back({index, status.name, status.size, is_special(_archive.get(), index)});
    }
}

void ZipReader::read(const ZipMember& member, const std::function<void(std::string_view)>& take) const
{
    const auto failure = [&](const QString& reason) {
        return Error("无法解压 " + member.name + "：" + reason);
    };
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(_archive.get(), member.index, 0), zip_fclose);
    if (!file)
        throw failure(zip_strerror(_archive.get()));

    std::vector<char> buffer(65536);
    quint64 total = 0;
    // 0 is the end of the member; a negative count is a failure, such as a wrong check sum.
    while (const zip_int64_t count = zip_fread(file.get(), buffer.data(), buffer.size())) {
        if (count < 0)
            throw failure(zip_file_strerror(file.get()));
        total += quint64(count);
        // Checked before the piece is passed on, so `take` gets no more bytes than declared.
        if (total > member.size)
            throw failure("大小与记录不符");
        take({buffer.data(), size_t(count)});
    }
}

void write_zip(const QString& path, const std::vector<ZipEntry>& entries)
{
    constexpr zip_uint32_t DEFAULT_DEFLATE_LEVEL = 6;
    write_atomically(path, [&](const QString& temporary) {
        Archive archive = open_archive(temporary, ZIP_CREATE | ZIP_EXCL);
        const auto failure = [&] {
            return Error(QString("无法写入压缩文件：") + zip_strerror(archive.get()));
        };
        for (const auto& [name, content] : entries) {
            // The source only points into `entries`; the bytes are read and deflated in zip_close.
            zip_source_t* source = zip_source_buffer(archive.get(), content.constData(), content.size(), 0);
            const zip_int64_t index =
                zip_file_add(archive.get(), qUtf8Printable(name), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // zip_file_add takes over the source only when it succeeds.
                zip_source_free(source);
                throw failure();
            }
            zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE,
                                     DEFAULT_DEFLATE_LEVEL);
        }
        // A failed close leaves the archive allocated, so its error can still be read and
        // zip_discard frees it.
        if (zip_close(archive.get()) != 0)
            throw failure();
        std::ignore = archive.release(); // zip_close has freed it
    });
}
