/*
 * Sets up an installation in a temporary folder, fills its tables and times three jobs on it, one
 * after the other in main. The order matters because the jobs share the server's state: the backup
 * stops the server, the update archive is made from the table files while it is still down, and it
 * is then started for the check and unpacking and stopped again for the swap. One stopwatch serves
 * throughout and is restarted where a new figure begins. A TecError from any step goes to one
 * handler, which stops the server and returns 1.
 */
#include "common/ConfigSettings.h"
#include "common/Cripto.h"
#include "common/DataModulePrincipal.h"
#include "common/SignedUpdate.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "manager/PersonalBackup.h"
#include "manager/ServerControl.h"
#include "manager/TableFiles.h"
#include "platform/Error.h"
#include "platform/signature/Signature.h"
#include "platform/zip/ZipArchive.h"
#include "setup/InstallationSetup.h"
#include "setup/ProgramSigning.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

// Pellaro's two long server pauses on a sample installation:
//  1. the backup of the personal tables holding 20,000 worksheets with 100,000 items, next to
//     `zip -6 -P` of the same files (time ratio and archive sizes);
//  2. a table update of the whole tariff (tec and the note tables), its archive made and signed
//     as the publisher does: its signature check and unpacking with the server running, then how
//     long the server is down while the files are swapped, the server restarts and the tables
//     are checked;
//  3. the signature check of a program update (this program's own file), next to a SHA-256 of
//     the same bytes.
//   bench_Pellaro

namespace {

const QByteArray kPassword = "senha-de-medida";

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin while QApplication is built, so this must come first; it lets
    // the run do without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared outside the try, so the folder still exists when the handler below stops the server
    // that runs from it.
    QTemporaryDir folder;
    try {
        InstallationSetup::Options options;
        options.folder = folder.path() + QStringLiteral("/");
        options.openPellaro = false;
        // A free port lets the run go on beside another database server on the same machine.
        options.port = InstallationSetup::freePort();
        options.sourceFolder = QStringLiteral(TEC_SOURCE_DIR);
        SetTecFolderOverride(options.folder);
        InstallationSetup setup(options);
        setup.run();
        GravaIni(QStringLiteral("ATUALIZACAO"), QStringLiteral("SenhaArquivo"),
                 EnCript(QString::fromLatin1(kPassword), kChaveConfig));
        TMySqlManager::GetInstancia().SetMySqlFile(setup.serverProgram());

        const auto sql = [&](const QString &statement) {
            setup.adminExec(statement, QStringLiteral("tec"));
        };
        // Keeps one row of each table as the pattern for the bulk rows. The tables need at least
        // one row to begin with, or the joins below would add nothing.
        sql(QStringLiteral("CREATE TABLE b_p ENGINE=MyISAM AS SELECT * FROM planilha LIMIT 1"));
        sql(QStringLiteral("CREATE TABLE b_i ENGINE=MyISAM AS SELECT * FROM item LIMIT 1"));
        // seq_1_to_20000 is a table MariaDB's sequence engine makes up on the spot; joining the
        // one pattern row with it gives 20,000 copies without sending them from here.
        sql(QStringLiteral("INSERT INTO planilha SELECT b_p.* FROM b_p, seq_1_to_20000"));
        sql(QStringLiteral("INSERT INTO item SELECT b_i.* FROM b_i, seq_1_to_100000"));
        // The copies all carry the pattern's ID; the counter numbers the rows 1, 2, 3 and so on.
        sql(QStringLiteral("UPDATE planilha, (SELECT @n := 0) s SET ID = (@n := @n + 1)"));
        // Integer division gives five items in a row the same worksheet: items 5 to 9 get 1, items
        // 10 to 14 get 2.
        sql(QStringLiteral(
            "UPDATE item, (SELECT @n := 0) s SET PLANILHA = ((@n := @n + 1) DIV 5)"));
        sql(QStringLiteral("DROP TABLE b_p, b_i"));

        // 1. Backup, with the server stopped as the backup window does.
        const QString data = setup.dataFolder() + QStringLiteral("tec/");
        // The files are read directly from the data folder, so the server must have let go of them
        // first.
        if (!StopServerConfirmed())
            throw TecError(QStringLiteral("server did not stop"));
        QStringList files;
        // The list for zip and for the raw size; WriteBackup is given only the folder and finds
        // its files itself.
        for (const QString &table : PersonalTables())
            files << ExistingTableFiles(data, table);
        const QString ours = folder.filePath(QStringLiteral("ours.bkp"));
        QElapsedTimer clock;
        clock.start();
        const int written = WriteBackup(data, ours, kPassword);
        const qint64 oursMs = clock.elapsed();
        const QString theirs = folder.filePath(QStringLiteral("theirs.zip"));
        clock.restart();
        QProcess zip;
        // -j stores bare file names without folders, -6 is the compression level and -P encrypts
        // with the same password as our archive.
        zip.start(QStringLiteral("zip"),
                  QStringList{QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-6"),
                              QStringLiteral("-P"), QString::fromLatin1(kPassword), theirs} +
                      files);
        // -1 waits without a limit; the default of 30 seconds could cut a slow run short.
        zip.waitForFinished(-1);
        const qint64 zipMs = clock.elapsed();
        qint64 raw = 0;
        for (const QString &f : files)
            raw += sizeOf(f);
        std::printf("backup: %d files, %.1f MB of table files\n", written, raw / 1048576.0);
        std::printf("  WriteBackup %lld ms, archive %lld bytes\n", oursMs, sizeOf(ours));
        std::printf("  zip -6 -P   %lld ms, archive %lld bytes (exit %d)\n", zipMs, sizeOf(theirs),
                    zip.exitCode());
        // Below 1 our backup is faster or smaller. The casts keep the integer counts from being
        // divided as whole numbers.
        std::printf("  time ratio ours/zip %.2f, size ratio %.3f\n", double(oursMs) / double(zipMs),
                    double(sizeOf(ours)) / double(sizeOf(theirs)));

        // 2. The tariff's table files as an update archive brings them.
        const QStringList tariff{QStringLiteral("tec"), QStringLiteral("notas"),
                                 QStringLiteral("nesh")};
        // Gathered and packed while the server is still stopped from the backup, so the files do
        // not change under the archive.
        QStringList tariffFiles;
        for (const QString &table : tariff)
            tariffFiles << ExistingTableFiles(data, table);
        const QString secret = folder.filePath(QStringLiteral("editor.chave"));
        // The public key is stored before the check below, which is not handed one as an argument;
        // the secret file is what signs the archive.
        ConfigSettings::GravaChavePublicaEditor(GenerateSigningKey(secret));
        const QString archive = SignTableArchive(secret, kPassword, QStringLiteral("tarifa"),
                                                 QStringLiteral("1.0"), tariffFiles, folder.path());
        StartServer();
        qint64 tariffBytes = 0;
        for (const QString &f : tariffFiles)
            tariffBytes += sizeOf(f);

        const QString staging = folder.filePath(QStringLiteral("staging"));
        // Started before the reader is built, so opening the archive counts as part of the check.
        clock.restart();
        const ZipArchive::Reader reader(archive, kPassword);
        CheckTableArchive(reader, QStringLiteral("tarifa"), QStringLiteral("1.0"));
        const qint64 checkMs = clock.elapsed();
        const QString signatureEntry = SignedUpdate::TableSignatureEntry(QStringLiteral("tarifa"));
        // The callback decides the name under which an entry is written. The signature entry is
        // left out, so staging holds only table files for the swap.
        reader.extract(staging, [&](const QString &entry) {
            return entry == signatureEntry ? ZipArchive::LeaveOut() : NormaliseTableFileName(entry);
        });
        // The clock runs on from the check, so that part is taken off: 900 ms in all with 300 ms
        // for the check leaves 600 ms.
        const qint64 unpackMs = clock.elapsed() - checkMs;

        // Built, and the port written, before the clock restarts, so neither counts as time the
        // server is down.
        TDMPrincipal db(nullptr, [](bool) {});
        GravaIni(QStringLiteral("DATABASE"), QStringLiteral("Port"), QString::number(setup.port()));
        clock.restart();
        if (!StopServerConfirmed())
            throw TecError(QStringLiteral("server did not stop"));
        // Table files may be replaced only while the server is stopped, since a running one keeps
        // them open.
        TableFileSwap swap(data, staging, folder.filePath(QStringLiteral("old")));
        swap.Apply(tariff);
        StartServer();
        const qint64 upMs = clock.elapsed();
        // The clock is not restarted, so the time after these checks includes the time the server
        // was down.
        for (const QString &table : tariff)
            db.RunSQL(QStringLiteral("CHECK TABLE `%1`").arg(table), true);
        const qint64 checkedMs = clock.elapsed();
        // Comes after the tables are checked, so an error thrown before this point leaves the swap
        // uncommitted, and after the last reading, so it is not timed.
        swap.Commit();
        std::printf("table update of %s: %.1f MB of table files, archive %lld bytes\n",
                    qPrintable(tariff.join(QStringLiteral(", "))), tariffBytes / 1048576.0,
                    sizeOf(archive));
        std::printf("  signature check %lld ms, unpack %lld ms (server running)\n", checkMs,
                    unpackMs);
        std::printf("  server down (stop, swap, start until it accepts connections) %lld ms\n",
                    upMs);
        std::printf("  until the replaced tables checked %lld ms\n", checkedMs);
        // The server runs from the temporary folder, so it has to stop before that folder is
        // removed at the end.
        StopServerConfirmed();

        // 3. A program update's signature check.
        const QString self = QCoreApplication::applicationFilePath();
        const QString name = QFileInfo(self).fileName();
        // A key pair made for this part alone, separate from the one that signed the table
        // archive.
        const Signature::KeyPair publisher = Signature::Generate();
        SignedUpdate signing(SignedUpdate::Kind::Program, name, QStringLiteral("1.0"));
        signing.addFile(name, self);
        const QByteArray signature = signing.sign(publisher.seed);
        // Started before the file is added, so the figure covers taking in the file as well as
        // testing the signature. Kind, name, version and file repeat those used for signing.
        clock.restart();
        SignedUpdate checking(SignedUpdate::Kind::Program, name, QStringLiteral("1.0"));
        checking.addFile(name, self);
        const bool verified = checking.verify(signature, publisher.publicKey);
        const qint64 verifyUs = clock.nsecsElapsed() / 1000;
        QFile file(self);
        if (!file.open(QIODevice::ReadOnly))
            throw TecError(QStringLiteral("cannot read %1").arg(self));
        // Read before the clock restarts, so the SHA-256 time is for hashing bytes already in
        // memory.
        const QByteArray program = file.readAll();
        clock.restart();
        const QByteArray digest = QCryptographicHash::hash(program, QCryptographicHash::Sha256);
        const qint64 hashUs = clock.nsecsElapsed() / 1000;
        std::printf("program signature: %.1f MB, verified %s in %lld us; SHA-256 %lld us (%d "
                    "bytes)\n",
                    program.size() / 1048576.0, verified ? "yes" : "NO", verifyUs, hashUs,
                    int(digest.size()));
        return 0;
    } catch (const TecError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        // The error may have come while the server was running; without this it could outlive the
        // program.
        TMySqlManager::GetInstancia().Stop(true);
        return 1;
    }
}
