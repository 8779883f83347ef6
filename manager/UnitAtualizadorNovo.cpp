/*
 * Puts one update run on screen: an UpdateRun does the work and reports by signals, and the
 * constructor ties those signals to the list, the log, the progress bars and the tray icon. The
 * check methods only ask the run whether there is something to do, while UpdateTables and
 * UpdatePrograms first bring up the tray icon and, if the saved setting allows, the window. Hiding
 * or closing the window never ends the run; it only changes that setting.
 */
#include "manager/UnitAtualizadorNovo.h"
#include "ui_UnitAtualizadorNovo.h"

#include "common/ConfigSettings.h"
#include "common/VelmTools.h"
#include "manager/UpdateRun.h"

#include <QCloseEvent>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>
#include <QSystemTrayIcon>

// Divides by powers of 1024 and keeps at most two decimals, with the locale's decimal separator.
// With a point as separator, 1536 gives "1.5 KB" and 1025 gives "1 KB", since 1.00098 rounds to
// 1.00 and loses its zeros.
QString FormatBytes(qint64 n)
{
    QLocale locale;
    // Without this a locale that groups thousands would write 1024 with a separator in the middle,
    // easily read as a decimal one.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto format = [&](double value, const char *unit) {
        QString text = locale.toString(value, 'f', 2);
        // "#.##": no trailing zeros, no lone decimal separator.
        if (text.contains(locale.decimalPoint())) {
            // Safe only because a separator is known to be present: stripping zeros from a bare
            // "100" would leave "1". Here "2.00" becomes "2." and then "2".
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(locale.decimalPoint()))
                text.chop(locale.decimalPoint().size());
        }
        return text + QLatin1Char(' ') + QLatin1String(unit);
    };
    // Each limit is one above the power of 1024, so an exact power stays in the smaller unit:
    // 1073741824 bytes shows as "1024 MB" and one byte more as "1 GB".
    if (n >= 1073741825)
        return format(double(n) / 1073741824.0, "GB");
    if (n >= 1048577)
        return format(double(n) / 1048576.0, "MB");
    // Tested before the KB case, which takes what is left: 1025 to 1048576 bytes.
    if (n <= 1024)
        return format(double(n), "B");
    return format(double(n) / 1024.0, "KB");
}

TFormAtualizadorNovo::TFormAtualizadorNovo(QWidget *parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::FormAtualizadorNovo>()),
      m_run(std::make_unique<UpdateRun>())
{
    ui->setupUi(this);
    setWindowTitle(TituloDaInstalacao(windowTitle()));
    connect(ui->btnOcultar, &QPushButton::clicked, this, &TFormAtualizadorNovo::btnOcultarClick);
    // Created without a parent, so the unique_ptr is its only owner. It stays hidden until
    // BeginRun.
    JvTrayIcon1 = std::make_unique<QSystemTrayIcon>();
    JvTrayIcon1->setToolTip(QStringLiteral("Atualizando"));
    SetTrayIcon(4);
    connect(JvTrayIcon1.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    JvTrayIcon1Click();
            });

    UpdateRun *run = m_run.get();
    connect(run, &UpdateRun::logCleared, ui->RichEdit1, &QTextEdit::clear);
    connect(run, &UpdateRun::logged, this, &TFormAtualizadorNovo::ShowLogged);
    connect(run, &UpdateRun::operation, ui->Label4, &QLabel::setText);
    connect(run, &UpdateRun::listed, this, [this](const QStringList &entries) {
        ui->ListBox1->clear();
        ui->ListBox1->addItems(entries);
    });
    // The run counts entries from 1 and the list counts rows from 0: position 1 selects row 0.
    connect(run, &UpdateRun::entryStarted, this,
            [this](int position) { ui->ListBox1->setCurrentRow(position - 1); });
    ui->ProgressTotal->setRange(0, 100);
    connect(run, &UpdateRun::totalProgress, ui->ProgressTotal, &QProgressBar::setValue);
    connect(run, &UpdateRun::downloadProgress, this,
            [this](qint64 bytesRead, qint64 total, int percent) {
                // A negative total is shown as "0 B" instead of a negative size.
                ui->LabelWorkCount->setText(FormatBytes(bytesRead) + QStringLiteral(" de ") +
                                            FormatBytes(std::max<qint64>(total, 0)));
                ui->ProgressBar1->setValue(percent);
            });
    connect(run, &UpdateRun::unpackProgress, this, [this](int percent) {
        ui->ProgressBar1->setMaximum(100);
        // A negative percentage means there is no progress to show: the bar and the text are
        // emptied. Zero is a real value and shows "0%".
        if (percent < 0) {
            ui->ProgressBar1->setValue(0);
            ui->LabelWorkCount->clear();
            return;
        }
        ui->ProgressBar1->setValue(percent);
        ui->LabelWorkCount->setText(QStringLiteral("%1%").arg(percent));
    });
    // The numbers are positions in SetTrayIcon's table. Downloaded returns to 4, the icon the
    // window began with.
    connect(run, &UpdateRun::stageChanged, this, [this](UpdateRun::Stage stage) {
        switch (stage) {
        case UpdateRun::Stage::Downloading:
            SetTrayIcon(0);
            break;
        case UpdateRun::Stage::Downloaded:
            SetTrayIcon(4);
            break;
        case UpdateRun::Stage::Unpacking:
            SetTrayIcon(2);
            break;
        case UpdateRun::Stage::Failed:
            SetTrayIcon(1);
            break;
        }
    });
    connect(run, &UpdateRun::downloadsFailed, this, [this](const QString &text) {
        if (JvTrayIcon1->isVisible())
            JvTrayIcon1->showMessage(QStringLiteral("Atualização"), text, QSystemTrayIcon::Critical,
                                     5000);
    });
}

// Defined here because the unique_ptrs need the complete types. Members are destroyed in reverse
// order of declaration, so the run goes before the tray icon and the widgets its signals write to.
TFormAtualizadorNovo::~TFormAtualizadorNovo() = default;

void TFormAtualizadorNovo::SetForce(bool force)
{
    m_run->SetForce(force);
}

// An index outside the table is pulled to its nearest end, so 7 shows the same icon as 4.
void TFormAtualizadorNovo::SetTrayIcon(int index)
{
    static const QStyle::StandardPixmap icons[] = {
        QStyle::SP_ArrowDown, QStyle::SP_MessageBoxCritical, QStyle::SP_DriveHDIcon,
        QStyle::SP_BrowserReload, QStyle::SP_DialogApplyButton};
    JvTrayIcon1->setIcon(style()->standardIcon(icons[std::clamp(index, 0, 4)]));
}

void TFormAtualizadorNovo::Log(const QString &text)
{
    m_run->Log(text);
}

// Appends the whole line to the log and keeps it scrolled to the end, but shows only the last part
// in the status label: the text after the last slash, backslash or colon. "C:\tmp\a.zip" gives
// "a.zip"; with none of the three the cut is -1 and the whole text is shown.
void TFormAtualizadorNovo::ShowLogged(const QString &text)
{
    ui->RichEdit1->append(text);
    ui->RichEdit1->verticalScrollBar()->setValue(ui->RichEdit1->verticalScrollBar()->maximum());
    const qsizetype cut =
        std::max({text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')),
                  text.lastIndexOf(QLatin1Char(':'))});
    ui->ProgressoStatus->setText(text.mid(cut + 1));
}

// Refusing the close leaves the window and its run alive; the close box does the same as the hide
// button.
void TFormAtualizadorNovo::closeEvent(QCloseEvent *event)
{
    event->ignore();
    btnOcultarClick();
}

// The choice is saved, so the next BeginRun leaves the window hidden until the tray icon is
// clicked.
void TFormAtualizadorNovo::btnOcultarClick()
{
    hide();
    ConfigSettings::GravaMostraAtualizacao(false);
}

void TFormAtualizadorNovo::JvTrayIcon1Click()
{
    setVisible(!isVisible());
    ConfigSettings::GravaMostraAtualizacao(isVisible());
}

// Called by the update methods and not by the checks, so a check that finds nothing shows neither
// icon nor window.
void TFormAtualizadorNovo::BeginRun()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        JvTrayIcon1->show();
    if (ConfigSettings::MostraAtualizacao())
        show();
}

bool TFormAtualizadorNovo::CheckTableUpdates()
{
    return m_run->CheckUpdates(UpdateKind::Tables);
}

bool TFormAtualizadorNovo::CheckProgramUpdates()
{
    return m_run->CheckUpdates(UpdateKind::Programs);
}

bool TFormAtualizadorNovo::UpdateTables()
{
    BeginRun();
    return m_run->RunUpdate(UpdateKind::Tables);
}

bool TFormAtualizadorNovo::UpdatePrograms()
{
    BeginRun();
    return m_run->RunUpdate(UpdateKind::Programs);
}
