#include "manager/UnitAtualizadorNovo.h"
#include "ui_UnitAtualizadorNovo.h"

#include "common/DataModulePrincipal.h"
#include "common/DataModuleacHTTP.h"
#include "common/ProcessTools.h"
#include "common/UpdateFiles.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "manager/FileTools.h"
#include "manager/HelperAtualizador.h"
#include "manager/ServerControl.h"
#include "manager/TableFiles.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/zip/ZipArchive.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {

const QString kSettingsGeral = QStringLiteral("GERAL");

QString nameOf(const QString &line)
{
    return line.left(line.indexOf(QLatin1Char('=')));
}

QString versionOf(const QString &line)
{
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

QString withoutDots(QString text)
{
    return text.remove(QLatin1Char('.'));
}

// The archive of a program file: its name without extension and the version without dots.
QString programArchiveName(const QString &line)
{
    return LinuxFileName(nameOf(line)) + withoutDots(versionOf(line));
}

} // namespace

QString FormatBytes(qint64 n)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto format = [&](double value, const char *unit) {
        QString text = locale.toString(value, 'f', 2);
        // "#.##": no trailing zeros, no lone decimal separator.
        if (text.contains(locale.decimalPoint())) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(locale.decimalPoint()))
                text.chop(locale.decimalPoint().size());
        }
        return text + QLatin1Char(' ') + QLatin1String(unit);
    };
    if (n >= 1073741825)
        return format(double(n) / 1073741824.0, "GB");
    if (n >= 1048577)
        return format(double(n) / 1048576.0, "MB");
    if (n <= 1024)
        return format(double(n), "B");
    return format(double(n) / 1024.0, "KB");
}

TFormAtualizadorNovo::TFormAtualizadorNovo(QWidget *parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::FormAtualizadorNovo>())
{
    ui->setupUi(this);
    connect(ui->btnOcultar, &QPushButton::clicked, this, &TFormAtualizadorNovo::btnOcultarClick);
    JvTrayIcon1 = std::make_unique<QSystemTrayIcon>();
    JvTrayIcon1->setToolTip(QStringLiteral("Atualizando"));
    SetTrayIcon(4);
    connect(JvTrayIcon1.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    JvTrayIcon1Click();
            });
}

TFormAtualizadorNovo::~TFormAtualizadorNovo() = default;

QString TFormAtualizadorNovo::GetDataTecDir()
{
    return GetTecFolder() + QStringLiteral("mysql/data/tec/");
}

QString TFormAtualizadorNovo::GetDownloadsDir()
{
    return GetTecFolder() + QStringLiteral("mysql/bin/downloads/");
}

QString TFormAtualizadorNovo::GetScriptsDir()
{
    return GetTecFolder() + QStringLiteral("mysql/bin/scripts/");
}

QString TFormAtualizadorNovo::InstalledProgramPath(const QString &fileName)
{
    const QString name = LinuxFileName(fileName);
    return name == QLatin1String("Pellaro") ? GetPellaroApp() : GetTecFolder() + name;
}

void TFormAtualizadorNovo::SetTrayIcon(int index)
{
    static const QStyle::StandardPixmap icons[] = {
        QStyle::SP_ArrowDown, QStyle::SP_MessageBoxCritical, QStyle::SP_DriveHDIcon,
        QStyle::SP_BrowserReload, QStyle::SP_DialogApplyButton};
    JvTrayIcon1->setIcon(style()->standardIcon(icons[std::clamp(index, 0, 4)]));
}

void TFormAtualizadorNovo::Log(const QString &text)
{
    ui->RichEdit1->append(text);
    ui->RichEdit1->verticalScrollBar()->setValue(ui->RichEdit1->verticalScrollBar()->maximum());
    const qsizetype cut =
        std::max({text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')),
                  text.lastIndexOf(QLatin1Char(':'))});
    ui->ProgressoStatus->setText(text.mid(cut + 1));
}

void TFormAtualizadorNovo::closeEvent(QCloseEvent *event)
{
    event->ignore();
    btnOcultarClick();
}

void TFormAtualizadorNovo::btnOcultarClick()
{
    hide();
    GravaIni(kSettingsGeral, QStringLiteral("ShowUpdate"), QStringLiteral("0"));
}

void TFormAtualizadorNovo::JvTrayIcon1Click()
{
    setVisible(!isVisible());
    GravaIni(kSettingsGeral, QStringLiteral("ShowUpdate"),
             isVisible() ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TFormAtualizadorNovo::BeginRun()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        JvTrayIcon1->show();
    if (ReadIni(kSettingsGeral, QStringLiteral("ShowUpdate"), QStringLiteral("0")) !=
        QLatin1String("0"))
        show();
}

void TFormAtualizadorNovo::FillList(const QStringList &entries)
{
    ui->ListBox1->clear();
    ui->ListBox1->addItems(entries);
}

QStringList TFormAtualizadorNovo::ListEntries() const
{
    QStringList entries;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        entries << ui->ListBox1->item(i)->text();
    return entries;
}

int TFormAtualizadorNovo::GetTableUpdates(QStringList &list)
{
    QStringList remote, rejected;
    GetUpdateListByConfig(remote, false, &rejected);
    for (const QString &line : std::as_const(rejected))
        Log(QStringLiteral("Entrada ignorada na lista do servidor: ") + line);
    if (!remote.isEmpty()) {
        list.clear();
        for (const QString &line : std::as_const(remote)) {
            const QString recorded =
                ReadIni(QStringLiteral("TABLEVERSIONS"), nameOf(line), QStringLiteral("\x01"));
            if (recorded != versionOf(line))
                list << line;
        }
    }
    return int(remote.size());
}

bool TFormAtualizadorNovo::CheckTableUpdates()
{
    ui->RichEdit1->clear();
    ui->Label4->setText(QStringLiteral("Requisitando informações."));
    QStringList list;
    if (GetTableUpdates(list) == 0)
        Log(QStringLiteral("Atualização do servidor VELMORA em andamento, tente mais tarde!"));
    FillList(list);
    bool found = !list.isEmpty();
    if (found) {
        Log(list.size() == 1 ? QStringLiteral("%1 atualização encontrada.").arg(list.size())
                             : QStringLiteral("%1 atualizações encontradas.").arg(list.size()));
    } else {
        Log(QStringLiteral("Não foram encontradas atualizações!"));
        ui->ListBox1->addItem(QStringLiteral("Não é necessário atualizar."));
    }
    ui->Label4->clear();
    return found;
}

int TFormAtualizadorNovo::GetProgramUpdates(QStringList &list)
{
    QStringList remote, rejected;
    GetUpdateListByConfig(remote, true, &rejected);
    for (const QString &line : std::as_const(rejected))
        Log(QStringLiteral("Entrada ignorada na lista do servidor: ") + line);
    if (!remote.isEmpty()) {
        list.clear();
        for (const QString &line : std::as_const(remote)) {
            const QString recorded = ReadIni(QStringLiteral("VERSOES"), nameOf(line), {});
            if (CompareVersions(versionOf(line), recorded) > 0)
                list << line;
        }
    }
    return int(remote.size());
}

bool TFormAtualizadorNovo::CheckProgramUpdates()
{
    ui->RichEdit1->clear();
    ui->Label4->setText(QStringLiteral("Requisitando informações."));
    QStringList list;
    GetProgramUpdates(list);
    FillList(list);
    const bool found = !list.isEmpty();
    if (found) {
        Log(list.size() == 1 ? QStringLiteral("%1 atualização encontrada.").arg(list.size())
                             : QStringLiteral("%1 atualizações encontradas.").arg(list.size()));
    } else {
        Log(QStringLiteral("Não foram encontradas atualizações!"));
        ui->ListBox1->addItem(QStringLiteral("Não é necessário atualizar."));
    }
    ui->Label4->clear();
    return found;
}

void TFormAtualizadorNovo::ShowProgress(const TProgressoHTTP &progress)
{
    ui->LabelWorkCount->setText(FormatBytes(progress.bytesRead) + QStringLiteral(" de ") +
                                FormatBytes(std::max<qint64>(progress.dataSize, 0)));
    ui->ProgressBar1->setValue(progress.percent);
}

bool TFormAtualizadorNovo::FetchFile(const QString &url, const QString &file)
{
    SetTrayIcon(0);
    QDir().mkpath(QFileInfo(file).path());
    TDMacHTTP http(TDMacHTTP::Kind::Manager);
    connect(&http, &TDMacHTTP::OnStatus, this, &TFormAtualizadorNovo::Log);
    connect(&http, &TDMacHTTP::OnProgress, this, &TFormAtualizadorNovo::ShowProgress);
    try {
        http.AjustaProxy();
    } catch (const TecError &error) {
        Log(error.message());
    }
    const bool ok = http.DownloadToFile(url, file);
    SetTrayIcon(4);
    return ok;
}

bool TFormAtualizadorNovo::TestArchive(const QString &file)
{
    try {
        return ZipArchive::Test(file, ArchivePassword());
    } catch (const TecError &error) {
        Log(error.message());
        return false;
    }
}

bool TFormAtualizadorNovo::DownloadAndTest(const QString &url, const QString &file)
{
    if (!FetchFile(url, file) || !TestArchive(file)) {
        QFile::remove(file);
        return false;
    }
    Log(QStringLiteral("Arquivo \"%1\" salvo!").arg(QDir::toNativeSeparators(file)));
    return true;
}

QStringList TFormAtualizadorNovo::DownloadTables(const QStringList &list, bool &allOk)
{
    QStringList ready;
    allOk = true;
    ui->ProgressTotal->setMaximum(int(list.size()));
    const QString base = GetUpdateBaseURL();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QCoreApplication::processEvents();
        ui->ListBox1->setCurrentRow(int(i));
        ui->ProgressTotal->setValue(int(i + 1));
        const QString name = nameOf(list[i]);
        const QString local = GetDownloadsDir() + name + versionOf(list[i]);
        if (QFile::exists(local) && TestArchive(local)) {
            Log(QStringLiteral("Arquivo '%1' já existe!").arg(name));
            ready << list[i];
            continue;
        }
        Log(QStringLiteral("Baixando arquivo '%1'").arg(name));
        if (!base.isEmpty() &&
            DownloadAndTest(base + name + withoutDots(versionOf(list[i])), local)) {
            ready << list[i];
        } else {
            Log(QStringLiteral("Erro ao baixar arquivo: ") + name + versionOf(list[i]));
            allOk = false;
        }
    }
    return ready;
}

QStringList TFormAtualizadorNovo::UnzipArchive(const QString &archive, const QString &folder)
{
    Log(QStringLiteral("Descompactando %1").arg(QDir::toNativeSeparators(archive)));
    SetTrayIcon(2);
    ui->ProgressBar1->setMaximum(100);
    ui->ProgressBar1->setValue(0);
    ui->LabelWorkCount->clear();
    const QStringList files = ZipArchive::Extract(
        archive, ArchivePassword(), folder, NormaliseTableFileName, [this](int percent) {
            ui->ProgressBar1->setValue(percent);
            ui->LabelWorkCount->setText(QStringLiteral("%1%").arg(percent));
        });
    QFile::remove(archive);
    Log(QStringLiteral("Arquivo \"%1\" descompactado e excluído.")
            .arg(QDir::toNativeSeparators(archive)));
    return files;
}

QStringList TFormAtualizadorNovo::ApplyTables(const QStringList &list)
{
    // Each archive is unpacked into a staging folder of its own while the server still runs;
    // one that does not unpack cleanly is left out as a whole.
    struct Staged
    {
        QString line;
        std::unique_ptr<TableFileSwap> swap;
        QStringList tables;
    };
    std::vector<Staged> staged;
    const QString work = GetDownloadsDir() + QStringLiteral("staging/");
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QString name = nameOf(list[i]);
        const QString folder = work + name + QLatin1Char('/');
        DeleteFolderFiles(folder, true);
        try {
            UnzipArchive(GetDownloadsDir() + name + versionOf(list[i]), folder);
            auto swap = std::make_unique<TableFileSwap>(GetDataTecDir(), folder,
                                                        work + QStringLiteral("old-") + name);
            QStringList tables = swap->StagedTables();
            staged.push_back({list[i], std::move(swap), std::move(tables)});
        } catch (const TecError &error) {
            Log(error.message());
            Log(QStringLiteral("Erro ao baixar arquivo: ") + name + versionOf(list[i]));
        }
    }
    if (staged.empty())
        return {};

    Log(QStringLiteral("Parando servidor MySQL"));
    if (DMPrincipal)
        DMPrincipal->velmdb().disconnect();
    if (!StopServerConfirmed()) {
        Log(QStringLiteral(
            "O servidor de banco de dados não parou; nenhuma tabela foi substituída."));
        return {};
    }
    std::vector<Staged *> applied;
    for (qsizetype i = 0; i < qsizetype(staged.size()); ++i) {
        Staged &s = staged[size_t(i)];
        Log(QStringLiteral("Atualizando tabela ") + nameOf(s.line));
        ui->ProgressTotal->setValue(int(list.indexOf(s.line) + 1));
        try {
            s.swap->Apply(s.tables);
            applied.push_back(&s);
        } catch (const TecError &error) {
            Log(error.message());
        }
    }

    Log(QStringLiteral("Reiniciando servidor MySQL"));
    try {
        StartServer();
    } catch (const TecError &error) {
        // The server does not come up with the new files: all of them go back.
        Log(error.message());
        if (StopServerConfirmed()) {
            for (Staged *s : applied)
                s->swap->Rollback(s->tables);
        }
        StartServer();
        return {};
    }

    // A replaced table counts only when the server opens it and its check passes; otherwise
    // the old files go back.
    std::unique_ptr<TDMPrincipal> own;
    TDMPrincipal *db = DMPrincipal;
    if (!db) {
        own = std::make_unique<TDMPrincipal>(nullptr, [](bool) {});
        db = own.get();
    }
    db->velmdb().disconnect(); // its old session ended with the server
    std::vector<Staged *> failed;
    QStringList done;
    for (Staged *s : applied) {
        bool ok = true;
        for (const QString &table : std::as_const(s->tables)) {
            try {
                db->RunSQL(QStringLiteral("CHECK TABLE `%1`").arg(table), true);
            } catch (const TecError &error) {
                Log(QStringLiteral("Tabela %1 com erro: %2").arg(table, error.message()));
                ok = false;
            }
        }
        if (ok)
            done << s->line;
        else
            failed.push_back(s);
    }
    if (!failed.empty()) {
        db->velmdb().disconnect();
        if (StopServerConfirmed()) {
            for (Staged *s : failed) {
                Log(QStringLiteral("Restaurando a versão anterior de ") + nameOf(s->line));
                s->swap->Rollback(s->tables);
            }
        }
        StartServer();
    }
    for (Staged *s : applied)
        s->swap->Commit();
    return done;
}

bool TFormAtualizadorNovo::UpdateTables()
{
    BeginRun();
    bool result = true;
    // The scripts folder is left alone: program files prepared earlier wait there for their
    // move, and their versions are already recorded, so deleting them would lose the update.
    try {
        QStringList list;
        if (m_force)
            GetUpdateListByConfig(list, false);
        else
            GetTableUpdates(list);
        FillList(list);

        bool allOk = true;
        const QStringList ready = DownloadTables(list, allOk);
        if (!allOk) {
            const QString text = QStringLiteral("Erro ao tentar atualizar a TEC. \n"
                                                "Uma nova tentativa de atualização será "
                                                "realizada em 1 hora.");
            Log(text);
            SetTrayIcon(1);
            if (JvTrayIcon1->isVisible())
                JvTrayIcon1->showMessage(QStringLiteral("Atualização"), text,
                                         QSystemTrayIcon::Critical, 5000);
            result = false;
        }
        const QStringList done = ApplyTables(ready);
        if (done.size() != ready.size())
            result = false;
        // Recorded only now, so a table that did not go in is fetched again at the next check.
        for (const QString &line : done)
            GravaIni(QStringLiteral("TABLEVERSIONS"), nameOf(line), versionOf(line));
    } catch (const TecError &error) {
        Log(error.message());
        result = false;
    }
    SaveLog();
    try {
        if (!TMySqlManager::GetInstancia().IsServerRunning())
            StartServer();
    } catch (const TecError &error) {
        Log(error.message());
        result = false;
    }
    DeleteFolderFiles(GetDownloadsDir(), false);
    Log(QStringLiteral("Atualização Finalizada!"));
    return result;
}

QStringList TFormAtualizadorNovo::DownloadPrograms(const QStringList &list, bool &allOk)
{
    QStringList ready;
    allOk = true;
    ui->ProgressTotal->setMaximum(int(list.size()));
    const QString base = GetUpdateBaseURL();
    for (qsizetype i = 0; i < list.size(); ++i) {
        ui->ListBox1->setCurrentRow(int(i));
        ui->ProgressTotal->setValue(int(i + 1));
        Log(QStringLiteral("Baixando Arquivo ") + nameOf(list[i]));
        QCoreApplication::processEvents();
        const QString archive = programArchiveName(list[i]);
        if (!base.isEmpty() && DownloadAndTest(base + archive, GetDownloadsDir() + archive)) {
            ready << list[i];
        } else {
            Log(QStringLiteral("Erro ao baixar arquivo: ") + archive);
            allOk = false;
        }
    }
    return ready;
}

bool TFormAtualizadorNovo::PreparePrograms(const QStringList &list)
{
    bool allOk = true;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString fileName = nameOf(list[i]);
        const QString program = LinuxFileName(fileName);
        Log(QStringLiteral("Preparando arquivo ") + fileName);
        ui->ProgressTotal->setValue(int(i + 1));
        const QString archive = GetDownloadsDir() + programArchiveName(list[i]);
        const QString staging = GetDownloadsDir() + QStringLiteral("prepare/");
        DeleteFolderFiles(staging, true);
        try {
            // Program updates arrive unsigned: the archive must hold exactly the expected
            // program, and the program must carry a version newer than the installed one.
            const QStringList files =
                ZipArchive::Extract(archive, ArchivePassword(), staging, [&](const QString &entry) {
                    return entry == program || entry == program + QStringLiteral(".exe")
                               ? program
                               : QString();
                });
            if (files.size() != 1)
                throw TecError(QStringLiteral("O arquivo %1 não contém o programa esperado.")
                                   .arg(QDir::toNativeSeparators(archive)));
            const QString version = ReadVersionMarker(files.first());
            const QString installed = InstalledProgramPath(fileName);
            if (version.isEmpty() || !IsValidVersion(version))
                throw TecError(
                    QStringLiteral("O programa %1 não traz uma versão válida.").arg(program));
            if (QFile::exists(installed) && CompareVersions(version, GetAppVersion(installed)) <= 0)
                throw TecError(QStringLiteral("O programa %1 (%2) não é mais novo que o instalado.")
                                   .arg(program, version));
            QDir().mkpath(GetScriptsDir());
            const QString target = GetScriptsDir() + program;
            QFile::remove(target);
            if (!QFile::rename(files.first(), target))
                throw TecError(QStringLiteral("Não foi possível gravar %1.").arg(target));
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOwner);
            QFile::remove(archive);
            GravaIni(QStringLiteral("VERSOES"), fileName, version);
        } catch (const TecError &error) {
            Log(error.message());
            allOk = false;
        }
        DeleteFolderFiles(staging, true);
    }
    return allOk;
}

bool TFormAtualizadorNovo::UpdatePrograms()
{
    BeginRun();
    bool result = true;
    try {
        QStringList list;
        if (m_force)
            GetUpdateListByConfig(list, true);
        else
            GetProgramUpdates(list);
        FillList(list);
        bool allOk = true;
        const QStringList ready = DownloadPrograms(list, allOk);
        result = PreparePrograms(ready) && allOk;
    } catch (const TecError &error) {
        Log(error.message());
        result = false;
    }
    Log(QStringLiteral("Atualização Finalizada!"));
    return result;
}

void TFormAtualizadorNovo::SaveLog()
{
    QSaveFile file(GetPellaroApp().section(QLatin1Char('/'), 0, -2) +
                   QStringLiteral("/updatelog.rtf"));
    QDir().mkpath(QFileInfo(file.fileName()).path());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(RtfWriter::write(ui->RichEdit1->document())) < 0 || !file.commit())
        Log(QStringLiteral("Não foi possível gravar o log da atualização."));
}
