/*
 * Lists, tests, extracts and writes ZIP archives through libzip, with error texts in Portuguese. A
 * Reader holds one open archive, and the free functions that list, test and extract make a
 * short-lived Reader; PasswordRefused() and Write() work on a handle of their own. A Reader checks
 * an entry's declared size against the caller's ceiling, then readEntry() passes the data in
 * chunks to a sink and holds it to that size. Extraction settles names, sizes and free space
 * before it writes the first file. Write() only collects sources, and libzip does the work when
 * the archive is closed.
 */
#include "platform/zip/ZipArchive.h"

#include "platform/Error.h"
#include "platform/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStorageInfo>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <numeric>
#include <unistd.h>
#include <vector>

namespace ZipArchive {
namespace {

struct ArchiveCloser
{
    // zip_discard() frees the handle without writing, so a Write() that throws halfway drops its
    // pending changes. After a successful zip_close() the handle must be released from its pointer
    // first.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using EntryPtr = std::unique_ptr<zip_file_t, EntryCloser>;

// libzip's own texts are English: the user reads ours.
QString errorText(zip_error_t *error)
{
    // Indexed by libzip's error code, so the order must follow the ZIP_ER_ constants: code 27,
    // ZIP_ER_WRONGPASSWD, gives "a senha não confere". A code past the end gets the numbered text
    // below instead.
    static const char *const texts[] = {
        "sem erro",
        "arquivos compactados em vários volumes não são aceitos",
        "não foi possível renomear o arquivo temporário",
        "não foi possível fechar o arquivo compactado",
        "erro ao posicionar no arquivo",
        "erro de leitura",
        "erro de gravação",
        "o conteúdo não confere com o seu CRC",
        "o arquivo compactado foi fechado",
        "o arquivo não existe",
        "o arquivo já existe",
        "não foi possível abrir o arquivo",
        "não foi possível criar o arquivo temporário",
        "os dados compactados estão danificados",
        "falta memória",
        "a entrada foi alterada",
        "o método de compactação não é aceito",
        "o arquivo termina antes do esperado",
        "argumento inválido",
        "não é um arquivo ZIP",
        "erro interno",
        "o arquivo compactado está inconsistente",
        "não foi possível remover o arquivo",
        "a entrada foi apagada",
        "o método de criptografia não é aceito",
        "o arquivo compactado só permite leitura",
        "nenhuma senha foi informada",
        "a senha não confere",
        "operação não aceita",
        "o recurso ainda está em uso",
        "erro ao ler a posição no arquivo",
        "os dados compactados são inválidos",
        "operação cancelada",
    };
    const int code = zip_error_code_zip(error);
    QString text = code >= 0 && code < int(std::size(texts))
                       ? QString::fromUtf8(texts[code])
                       : QStringLiteral("erro %1 da biblioteca de arquivos compactados").arg(code);
    // Only errors of this type carry an errno. A file that may not be read gives "não foi possível
    // abrir o arquivo (sem permissão de acesso)".
    if (zip_error_system_type(error) == ZIP_ET_SYS) {
        const int system = zip_error_code_system(error);
        if (system == ENOENT)
            text += QStringLiteral(" (o arquivo não existe)");
        else if (system == EACCES || system == EPERM)
            text += QStringLiteral(" (sem permissão de acesso)");
        else if (system != 0)
            text += QStringLiteral(" (") + SystemErrorText(system) + QLatin1Char(')');
    }
    return text;
}

// Opens an archive or throws TecError with the reason. The password is only stored here, not
// checked: a wrong one shows when an entry is opened or read. The caller owns the handle and ends
// it with zip_discard().
zip_t *openForReading(const QString &archive, const QByteArray &password)
{
    const auto fail = [&](const QString &why) {
        return TecError(QStringLiteral("Não foi possível abrir o arquivo compactado %1: %2")
                            .arg(QDir::toNativeSeparators(archive), why));
    };
    // O_CLOEXEC keeps the descriptor from being inherited by programs started while the archive is
    // open.
    const int fd = ::open(QFile::encodeName(archive).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Told as libzip tells a file it cannot open.
        zip_error_t error;
        zip_error_init(&error);
        zip_error_set(&error, errno == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN,
                      errno == ENOENT ? 0 : errno);
        const QString text = errorText(&error);
        zip_error_fini(&error);
        throw fail(text);
    }
    int code = 0;
    // On success libzip takes over the descriptor; on failure it stays ours and must be closed
    // here. ZIP_CHECKCONS asks for stricter consistency checks, so a damaged directory is refused
    // at once.
    zip_t *handle = zip_fdopen(fd, ZIP_CHECKCONS, &code);
    if (!handle) {
        ::close(fd);
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = errorText(&error);
        zip_error_fini(&error);
        throw fail(text);
    }
    // Without a password, enciphered entries fail to open with ZIP_ER_NOPASSWD, while names and
    // sizes can still be read.
    if (!password.isEmpty())
        zip_set_default_password(handle, password.constData());
    return handle;
}

QString entryName(zip_t *archive, zip_uint64_t index)
{
    // libzip guesses the encoding of the stored name and returns UTF-8. A name it cannot give
    // becomes an empty string, which IsPlainEntryName() refuses.
    const char *name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

// The uncompressed size the entry declares in the archive's directory.
qint64 declaredSize(zip_t *archive, zip_uint64_t index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        throw TecError(errorText(zip_get_error(archive)));
    // A size above INT64_MAX would turn negative in the cast below and pass under any ceiling, so
    // it counts as not declared.
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > zip_uint64_t(INT64_MAX))
        throw TecError(QStringLiteral("A entrada %1 não declara o seu tamanho.")
                           .arg(entryName(archive, index)));
    return qint64(stat.size);
}

QString sizeText(qint64 bytes)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).formattedDataSize(bytes);
}

// The declared size of an entry, checked against the ceiling of its kind.
qint64 checkedSize(zip_t *archive, const QString &path, zip_uint64_t index, qint64 maxEntrySize)
{
    const qint64 size = declaredSize(archive, index);
    if (size > maxEntrySize)
        throw TecError(QStringLiteral("O arquivo compactado %1 foi recusado: a entrada %2 declara "
                                      "%3, mais que o limite de %4.")
                           .arg(QDir::toNativeSeparators(path), entryName(archive, index),
                                sizeText(size), sizeText(maxEntrySize)));
    return size;
}

// Checks every entry before any is read, so one that is too large stops the work at the start.
// Position i in the result is entry i of the archive.
std::vector<qint64> checkedSizes(zip_t *archive, const QString &path, qint64 maxEntrySize)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<qint64> sizes;
    for (zip_int64_t i = 0; i < count; ++i)
        sizes.push_back(checkedSize(archive, path, static_cast<zip_uint64_t>(i), maxEntrySize));
    return sizes;
}

// Reads one entry to its end, handing each chunk to `sink`; libzip checks the CRC at the end.
// Nothing past the declared size is read: an entry that holds more is an error.
void readEntry(zip_t *archive, zip_uint64_t index, qint64 declared, const Sink &sink)
{
    EntryPtr entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        throw TecError(errorText(zip_get_error(archive)));
    char buffer[64 * 1024];
    // For a declared 70000 bytes the loop asks for 65536, then for 4465. If 4464 arrive, nothing
    // is left and it asks for 1 more: 0 bytes ends the entry, 1 byte is an error.
    qint64 left = declared;
    for (;;) {
        // One byte more than is left shows an entry longer than it declares.
        const auto wanted = static_cast<zip_uint64_t>(std::min<qint64>(left + 1, sizeof buffer));
        const zip_int64_t read = zip_fread(entry.get(), buffer, wanted);
        if (read < 0)
            throw TecError(errorText(zip_file_get_error(entry.get())));
        // The loop ends only when libzip reports the end, not when the count reaches zero, because
        // the CRC is compared there.
        if (read == 0)
            break;
        if (read > left)
            throw TecError(QStringLiteral("A entrada %1 contém mais dados que os %2 declarados.")
                               .arg(entryName(archive, index), sizeText(declared)));
        left -= read;
        // The chunk points into the local buffer and is valid only during this call. It arrives
        // before the CRC has been compared, so a sink must not treat its data as final until
        // readEntry() returns.
        sink(QByteArrayView(buffer, read));
    }
    if (left != 0)
        throw TecError(QStringLiteral("A entrada %1 contém menos dados que os %2 declarados.")
                           .arg(entryName(archive, index), sizeText(declared)));
}

// libzip reports a fraction from 0 to 1, passed on as a rounded percentage: 0.256 becomes 26. The
// state is the address of Write()'s own argument, which outlives the zip_close() that makes these
// calls.
void progressCallback(zip_t *, double done, void *state)
{
    const auto *progress = static_cast<const Progress *>(state);
    (*progress)(static_cast<int>(done * 100.0 + 0.5));
}

} // namespace

// True for a name that stays directly inside a folder: no separators, no drive colon, no control
// characters. Two dots in a row are refused anywhere, so "a..b" fails too. extract() applies it
// both to the entry's name and to the name the rule gives back.
bool IsPlainEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return !name.contains(QLatin1String(".."));
}

const QString &LeaveOut()
{
    // IsPlainEntryName() refuses "/", so this value cannot be mistaken for a real target. For the
    // same reason extract() must compare with it before it checks the target.
    static const QString leaveOut = QStringLiteral("/"); // never a name a file is written under
    return leaveOut;
}

Reader::Reader(const QString &archive, const QByteArray &password)
    : m_path(archive), m_archive(openForReading(archive, password))
{}

Reader::~Reader()
{
    // The archive was opened only to be read, so there is nothing to write back. If opening
    // throws, the constructor fails and this never runs.
    zip_discard(m_archive);
}

// A name's position in the list is the index that size() and read() take, so repeated and empty
// names are kept.
QStringList Reader::names() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << entryName(m_archive, static_cast<zip_uint64_t>(i));
    return names;
}

// Lists every entry that is not known to use the traditional PKWARE cipher. One with another
// cipher, or whose details cannot be read, is listed as well.
QStringList Reader::notEnciphered() const
{
    QStringList plain;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_archive, index, 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_ENCRYPTION_METHOD) ||
            stat.encryption_method != ZIP_EM_TRAD_PKWARE)
            plain << entryName(m_archive, index);
    }
    return plain;
}

qint64 Reader::size(int index, qint64 maxEntrySize) const
{
    return checkedSize(m_archive, m_path, static_cast<zip_uint64_t>(index), maxEntrySize);
}

void Reader::read(int index, qint64 maxEntrySize, const Sink &sink) const
{
    readEntry(m_archive, static_cast<zip_uint64_t>(index), size(index, maxEntrySize), sink);
}

// Reads every entry to its end with a sink that drops the data, which makes libzip decipher,
// unpack and compare each CRC. An archive without entries passes. The reason may be null.
bool Reader::test(qint64 maxEntrySize, QString *reason) const
{
    try {
        const std::vector<qint64> sizes = checkedSizes(m_archive, m_path, maxEntrySize);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            readEntry(m_archive, i, sizes[i], [](QByteArrayView) {});
        return true;
    } catch (const TecError &error) {
        if (reason)
            *reason = error.message();
        return false;
    }
}

QStringList Reader::extract(const QString &folder, const EntryRule &rule, const Progress &progress,
                            qint64 maxEntrySize) const
{
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    QStringList targets;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = entryName(m_archive, static_cast<zip_uint64_t>(i));
        // The rule sees plain names only; any other name gets an empty target and is refused
        // below.
        const QString target = IsPlainEntryName(name) ? rule(name) : QString();
        if (target == LeaveOut()) {
            targets << target;
            continue;
        }
        // A repeated target is refused, as the second entry would replace the file of the first.
        // Left-out entries skipped this check, so there may be several of them.
        if (target.isEmpty() || !IsPlainEntryName(target) || targets.contains(target))
            throw TecError(
                QStringLiteral("O arquivo compactado %1 contém uma entrada inesperada: %2")
                    .arg(QDir::toNativeSeparators(m_path), name));
        // Each entry adds exactly one target, left out or not, so targets[i] and sizes[i] both
        // belong to entry i.
        targets << target;
    }
    const std::vector<qint64> sizes = checkedSizes(m_archive, m_path, maxEntrySize);

    // The folder must exist before the free space of its volume can be asked for.
    if (!QDir().mkpath(folder))
        throw TecError(QStringLiteral("Não foi possível criar a pasta %1.")
                           .arg(QDir::toNativeSeparators(folder)));
    const QString base = QDir(folder).absolutePath() + QLatin1Char('/');
    // Files being replaced give their room back only at the end; count none of it.
    const qint64 needed = std::accumulate(sizes.begin(), sizes.end(), qint64(0));
    // bytesAvailable() is -1 when the volume cannot be determined. Even a need of 0 bytes is then
    // refused, and the message shows 0 as available.
    const qint64 available = QStorageInfo(base).bytesAvailable();
    if (needed > available)
        throw TecError(QStringLiteral("Não há espaço livre para descompactar %1 em %2: são "
                                      "necessários %3 e há %4.")
                           .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(folder),
                                sizeText(needed), sizeText(std::max<qint64>(available, 0))));
    QStringList written;
    try {
        if (progress)
            progress(0);
        for (zip_int64_t i = 0; i < count; ++i) {
            if (targets[i] == LeaveOut())
                continue;
            const QString path = base + targets[i];
            // QSaveFile writes to a temporary file and takes the final name only at commit(). An
            // entry that fails its size or CRC check therefore never appears under its target
            // name.
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly))
                throw TecError(QStringLiteral("Não foi possível gravar %1.")
                                   .arg(QDir::toNativeSeparators(path)));
            readEntry(m_archive, static_cast<zip_uint64_t>(i), sizes[std::size_t(i)],
                      [&](QByteArrayView part) {
                          if (out.write(part.data(), part.size()) != part.size())
                              throw TecError(QStringLiteral("Não foi possível gravar %1.")
                                                 .arg(QDir::toNativeSeparators(path)));
                      });
            if (!out.commit())
                throw TecError(QStringLiteral("Não foi possível gravar %1.")
                                   .arg(QDir::toNativeSeparators(path)));
            written << path;
            // With 3 entries the reports are 33, 66 and 100. A left-out entry counts in the total
            // but sends no report.
            if (progress)
                progress(static_cast<int>((i + 1) * 100 / count));
        }
    } catch (const TecError &) {
        // These files were already committed; the one in progress was dropped when its QSaveFile
        // was destroyed.
        for (const QString &path : std::as_const(written))
            QFile::remove(path);
        throw;
    }
    return written;
}

QStringList EntryNames(const QString &archive)
{
    // The names are in the archive's directory, which this cipher leaves readable, so no password
    // is needed.
    return Reader(archive, {}).names();
}

bool Test(const QString &archive, const QByteArray &password, qint64 maxEntrySize, QString *reason)
{
    try {
        // Reader::test() answers its own failures; the catch below is for an archive that cannot
        // be opened.
        return Reader(archive, password).test(maxEntrySize, reason);
    } catch (const TecError &error) {
        if (reason)
            *reason = error.message();
        return false;
    }
}

// Tells a wrong or missing password from other trouble: true only when the errors point to the
// password. With two entries a wrong password passes both one-byte checks about once in 65536
// tries, so a count above 1 is taken as proof.
bool PasswordRefused(const QString &archive, const QByteArray &password)
{
    ArchivePtr handle;
    try {
        handle.reset(openForReading(archive, password));
    } catch (const TecError &) {
        // An archive that cannot be opened has failed before its password was tried.
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(handle.get(), 0);
    if (count <= 0)
        return false;
    // Opening an entry checks the one byte of its encryption header that the password must
    // give: a wrong password fails that check 255 times in 256 for each entry.
    for (zip_int64_t i = 0; i < count; ++i) {
        EntryPtr entry(zip_fopen_index(handle.get(), static_cast<zip_uint64_t>(i), 0));
        if (!entry) {
            const int code = zip_error_code_zip(zip_get_error(handle.get()));
            // The first entry that fails decides. Any other code, such as an unsupported cipher,
            // is not the password's fault.
            return code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD;
        }
    }
    // Every check passed. Over two entries or more that means the right password, and any later
    // error is damage; a single entry is read, as data that decrypts to nothing sound shows a
    // wrong password that passed its check.
    if (count > 1)
        return false;
    EntryPtr entry(zip_fopen_index(handle.get(), 0, 0));
    if (!entry)
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer, sizeof buffer);
        if (read == 0)
            return false;
        if (read < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(entry.get()));
            // Wrongly deciphered data breaks the decompressor or, if it still unpacks, misses the
            // CRC. Other read errors say nothing about the password.
            return code == ZIP_ER_CRC || code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA;
        }
    }
}

QStringList Extract(const QString &archive, const QByteArray &password, const QString &folder,
                    const EntryRule &rule, const Progress &progress, qint64 maxEntrySize)
{
    return Reader(archive, password).extract(folder, rule, progress, maxEntrySize);
}

int Write(const QString &archive, const QByteArray &password, const QStringList &files, int level,
          const Progress &progress)
{
    // Asked before the archive is opened, so an installation without this cipher leaves an
    // existing file untouched.
    if (!zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1))
        throw TecError(QStringLiteral("Esta instalação não grava arquivos compactados com senha."));
    int code = 0;
    ArchivePtr handle(
        zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!handle) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = errorText(&error);
        zip_error_fini(&error);
        throw TecError(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(archive), text));
    }
    // This one throws by itself, so nothing after a call to it runs. It reads the error from the
    // handle, which must still be open.
    const auto fail = [&](const QString &what) {
        throw TecError(QStringLiteral("Não foi possível gravar o arquivo %1 (%2): %3")
                           .arg(QDir::toNativeSeparators(archive), what,
                                errorText(zip_get_error(handle.get()))));
    };
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            throw TecError(QStringLiteral("Não foi possível ler o arquivo %1.")
                               .arg(QDir::toNativeSeparators(file)));
        // Start 0 and length -1 mean the whole file. Its data is read during zip_close(), so the
        // file must stay in place until then.
        zip_source_t *source =
            zip_source_file(handle.get(), QFile::encodeName(file).constData(), 0, -1);
        if (!source)
            fail(file);
        // Only the file name is stored, without its folder. With ZIP_FL_OVERWRITE a later file of
        // the same name replaces the earlier entry: "a/x.txt" and "b/x.txt" give one entry.
        const zip_int64_t index = zip_file_add(handle.get(), info.fileName().toUtf8().constData(),
                                               source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // zip_file_add() takes over the source only when it succeeds.
            zip_source_free(source);
            fail(file);
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(handle.get(), entry, ZIP_CM_DEFLATE,
                                     static_cast<zip_uint32_t>(level)) < 0 ||
            zip_file_set_encryption(handle.get(), entry, ZIP_EM_TRAD_PKWARE, password.constData()) <
                0)
            fail(file);
    }
    if (progress)
        zip_register_progress_callback_with_state(handle.get(), 0.01, progressCallback, nullptr,
                                                  const_cast<Progress *>(&progress));
    // Counted now because a successful zip_close() frees the handle. On failure the handle
    // survives, so fail() can read its error and the pointer then discards it.
    const int entries = static_cast<int>(zip_get_num_entries(handle.get(), 0));
    if (zip_close(handle.get()) < 0)
        fail(QStringLiteral("fechamento"));
    (void)handle.release(); // zip_close freed it
    if (entries == 0)
        QFile::remove(archive); // libzip writes nothing for an empty archive; leave nothing
    return entries;
}

} // namespace ZipArchive
