/*
 * Runs the settings dialog: it fills the form's controls from the stored settings, keeps dependent
 * controls enabled or disabled as choices change, and writes the values back on request. Settings
 * and controls are matched by the control's object name, so one loop loads them and another
 * collects them. A successful save through the save button sets a flag that decides the dialog's
 * result code. While shown, the dialog tries to hold a single-instance name, through which
 * AtivaAberto can find it and bring it forward. The proxy test uses a replaceable function and the
 * values as typed, saved or not.
 */
#include "common/UnitConfig.h"

#include "common/ConfigSettings.h"
#include "common/DataModuleacHTTP.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/SingleInstance.h"
#include "ui_UnitConfig.h"

#include <QFileInfo>
#include <QHideEvent>
#include <QLayout>

namespace {

const QString kTitulo = QStringLiteral("Configurações TEC");

// The real check goes through the HTTP module with the values as typed.
bool testaInternet(const TFormConfig::TesteProxy &t)
{
    TProxyHTTP typed;
    typed.useProxy = t.useProxy;
    typed.host = t.host;
    typed.port = t.port;
    typed.useLogin = t.useLogin;
    typed.user = t.user;
    typed.password = t.password;
    return TestarInternet(typed);
}

// Returns a reference to the one function shared by all dialogs of the process, so SetTestador can
// replace it. It is created on first use and starts as the real test.
TFormConfig::Testador &testador()
{
    static TFormConfig::Testador t = testaInternet;
    return t;
}

// Radio buttons of one group that may also be both off, as the file can say.
void setRadio(QRadioButton *button, bool on)
{
    if (on) {
        button->setChecked(true);
        return;
    }
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted for
    // the change and then restored.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

} // namespace

TFormConfig::Modo TFormConfig::ModoDoPrograma()
{
    return GetAppName().compare(GetPellaroAppName(), Qt::CaseInsensitive) == 0 ? Modo::Pellaro
                                                                               : Modo::Velmora;
}

void TFormConfig::SetTestador(Testador t)
{
    // An empty function is allowed: dialogs built afterwards have the proxy test button disabled,
    // and a click in an existing one does nothing.
    testador() = std::move(t);
}

TFormConfig::TFormConfig(Modo modo, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FormConfig>()), m_modo(modo)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // These controls are hidden, not removed: findChild still finds them, so loading and saving
    // treat them like the visible ones. The casts give the list a single element type.
    for (QWidget *w :
         {static_cast<QWidget *>(ui->LabelDBBase), static_cast<QWidget *>(ui->EditDBBase),
          static_cast<QWidget *>(ui->LabelDBUser), static_cast<QWidget *>(ui->EditDBUser),
          static_cast<QWidget *>(ui->LabelDBPass), static_cast<QWidget *>(ui->EditDBPass),
          static_cast<QWidget *>(ui->ButtonTestarBase)})
        w->hide();
    const bool pellaro = m_modo == Modo::Pellaro;
    ui->CheckBoxLoadPellaro->setVisible(pellaro);
    // Ties the dialog to its layout's size hint, so in this mode the user cannot resize it.
    if (!pellaro)
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->ButtonTestarProxy->setEnabled(bool(testador()));

    connect(ui->CheckBoxUseRemoteBase, &QAbstractButton::clicked, this,
            &TFormConfig::CheckBoxUseRemoteBaseClick);
    connect(ui->CheckBoxUseProxy, &QAbstractButton::clicked, this,
            &TFormConfig::CheckBoxUseProxyClick);
    connect(ui->CheckBoxAutoConfig, &QAbstractButton::clicked, this,
            &TFormConfig::CheckBoxAutoConfigClick);
    connect(ui->CheckBoxUseProxyLogin, &QAbstractButton::clicked, this,
            &TFormConfig::CheckBoxUseProxyLoginClick);
    connect(ui->ButtonPasta, &QAbstractButton::clicked, this, &TFormConfig::ButtonPastaClick);
    connect(ui->ButtonTestarProxy, &QAbstractButton::clicked, this,
            &TFormConfig::ButtonTestarProxyClick);
    connect(ui->ButtonSalvar, &QAbstractButton::clicked, this, &TFormConfig::ButtonSalvarClick);
    connect(ui->ButtonFechar, &QAbstractButton::clicked, this, &TFormConfig::ButtonFecharClick);

    // Loading also sets which tabs are visible, which can move the current tab, so the starting
    // page is chosen after it.
    CarregarConfig();
    ui->PageControl1->setCurrentWidget(pellaro ? ui->TabSheet1 : ui->TabSheet2);
}

TFormConfig::~TFormConfig() = default;

void TFormConfig::CarregarConfig()
{
    // Loading again forgets an earlier save: the dialog then reports a retry only after a new one.
    m_salvo = false;
    const bool pellaro = m_modo == Modo::Pellaro;
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->TabSheet3), pellaro);
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->TabSheet4), pellaro);

    // Only the user's clicks run the handlers (clicked), so loading asks no question.
    const ConfigSettings::Loaded loaded = ConfigSettings::Load();
    for (auto it = loaded.values.begin(); it != loaded.values.end(); ++it) {
        // A name without a control gives null, every cast then fails and the entry is skipped.
        // Radio buttons are tested before QAbstractButton, their base class, because clearing one
        // needs setRadio.
        QWidget *w = findChild<QWidget *>(it.key());
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(it.value());
        else if (auto *radio = qobject_cast<QRadioButton *>(w))
            setRadio(radio, it.value() == QLatin1String("1"));
        else if (auto *box = qobject_cast<QAbstractButton *>(w))
            box->setChecked(it.value() == QLatin1String("1"));
    }
    // The enabled states depend on the check marks, so they are set only after all the values are
    // in.
    HabilitaBase();
    AjustaProxy(ui->CheckBoxUseProxy->isChecked());
    if (!loaded.problems.isEmpty())
        Dialogs::warning(this, kTitulo, loaded.problems.join(QLatin1Char('\n')));
}

bool TFormConfig::SalvarConfig()
{
    ConfigSettings::Values values;
    // The settings rows decide what is collected; a row whose control is not found, or is neither
    // an edit nor a button, gets no entry.
    for (const ConfigSettings::Row &r : ConfigSettings::Rows()) {
        QWidget *w = findChild<QWidget *>(r.control);
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            values[r.control] = edit->text();
        else if (auto *box = qobject_cast<QAbstractButton *>(w))
            values[r.control] = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    QStringList problems;
    // An exception means the save failed and gives false. Problems that are merely returned are
    // shown as a warning after the success message, and the result is still true.
    try {
        problems = ConfigSettings::Save(values);
    } catch (const TecError &e) {
        Dialogs::critical(this, kTitulo, e.message());
        return false;
    }
    Dialogs::information(this, kTitulo, ConfigSettings::kMensagemSalvo);
    if (!problems.isEmpty())
        Dialogs::warning(this, kTitulo, problems.join(QLatin1Char('\n')));
    return true;
}

// The index counts visible tabs only. With page 0 hidden, index 1 selects page 2: page 1 is
// counted as 0 and page 2 as 1. An index past the last visible tab leaves the current page as it
// is.
void TFormConfig::SetActiveTabIndex(int index)
{
    m_activeTabIndex = index;
    QTabWidget *pages = ui->PageControl1;
    for (int i = 0, visible = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i))
            continue;
        if (visible++ == index) {
            pages->setCurrentIndex(i);
            return;
        }
    }
}

// AtivaAberto and showEvent must use this same name, or an open dialog would not be found.
QString TFormConfig::NomeAberto()
{
    return NomeDaInstalacao(QStringLiteral("Configuracoes"));
}

// Tests for an open dialog by trying to take its name. Getting it means none holds it, and the
// result is false; otherwise the holder is asked to come forward and the result is true.
bool TFormConfig::AtivaAberto()
{
    SingleInstance aberto(NomeAberto());
    if (aberto.acquire())
        return false; // given up again as it goes
    aberto.activateRunning();
    return true;
}

void TFormConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events come again, for instance when a minimised window is restored; the name already
    // held is kept.
    if (m_aberto)
        return;
    m_aberto = std::make_unique<SingleInstance>(NomeAberto());
    if (!m_aberto->acquire()) {
        m_aberto.reset(); // another program's dialog holds it; this one is shown all the same
        return;
    }
    connect(m_aberto.get(), &SingleInstance::activationRequested, this, [this] {
        // Only the minimised flag is cleared, so a maximised dialog comes back maximised.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    });
}

void TFormConfig::hideEvent(QHideEvent *event)
{
    // A hide by the program gives up the name, so that another dialog can take it. One caused by
    // the window system is spontaneous and keeps it.
    QDialog::hideEvent(event);
    // A minimised dialog is still open.
    if (!event->spontaneous())
        m_aberto.reset();
}

// The code passed in is ignored. Qt's accept, reject and window closing all end here, so the
// result depends on m_salvo alone.
void TFormConfig::done(int)
{
    // However the dialog is closed, a save tells the caller to try again.
    QDialog::done(m_salvo ? mrRetry : QDialog::Rejected);
}

void TFormConfig::HabilitaBase()
{
    const bool on = ui->CheckBoxUseRemoteBase->isChecked();
    for (QLineEdit *e :
         {ui->EditDBHost, ui->EditDBPort, ui->EditDBBase, ui->EditDBUser, ui->EditDBPass})
        e->setEnabled(on);
}

void TFormConfig::AjustaProxy(bool on)
{
    for (QWidget *w :
         {static_cast<QWidget *>(ui->LabelProxyHost), static_cast<QWidget *>(ui->EditProxyHost),
          static_cast<QWidget *>(ui->LabelProxyPort), static_cast<QWidget *>(ui->EditProxyPort),
          static_cast<QWidget *>(ui->CheckBoxUseProxyLogin)})
        w->setEnabled(on);
    // The login fields need both the proxy and the login option: with the login ticked but `on`
    // false, they are disabled.
    const bool login = on && ui->CheckBoxUseProxyLogin->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(ui->LabelProxyUser), static_cast<QWidget *>(ui->EditProxyUser),
          static_cast<QWidget *>(ui->LabelProxyPass), static_cast<QWidget *>(ui->EditProxyPass)})
        w->setEnabled(login);
}

void TFormConfig::CheckBoxUseRemoteBaseClick()
{
    // The click has already changed the state, so unchecked here means the user has just turned
    // the option off. Only then is the question asked.
    if (!ui->CheckBoxUseRemoteBase->isChecked() &&
        Dialogs::question(
            this, kTitulo,
            QStringLiteral("Ao desmarcar esta opção, qualquer valor será substituido pelo "
                           "valor padrão."),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok) {
        const std::vector<ConfigSettings::Row> rows = ConfigSettings::Rows();
        // Defaults are looked up by object name, so each of these edits must have a settings row
        // of the same name.
        for (QLineEdit *e :
             {ui->EditDBHost, ui->EditDBPort, ui->EditDBBase, ui->EditDBUser, ui->EditDBPass})
            e->setText(ConfigSettings::FindRow(rows, e->objectName())->defaultValue);
    }
    HabilitaBase();
}

void TFormConfig::CheckBoxUseProxyClick()
{
    // Clears the other proxy mode explicitly, so the two exclude each other however the form
    // groups them.
    setRadio(ui->CheckBoxAutoConfig, false);
    AjustaProxy(ui->CheckBoxUseProxy->isChecked());
}

void TFormConfig::CheckBoxAutoConfigClick()
{
    setRadio(ui->CheckBoxUseProxy, false);
    // Must come before the login box is enabled below, since it disables that box along with the
    // host and port.
    AjustaProxy(false);
    // A login may be given for the automatic proxy too.
    ui->CheckBoxUseProxyLogin->setEnabled(true);
}

// Touches only the user and password fields. AjustaProxy(true) would also enable the host and
// port, which the automatic mode keeps disabled.
void TFormConfig::CheckBoxUseProxyLoginClick()
{
    const bool on = ui->CheckBoxUseProxyLogin->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(ui->LabelProxyUser), static_cast<QWidget *>(ui->EditProxyUser),
          static_cast<QWidget *>(ui->LabelProxyPass), static_cast<QWidget *>(ui->EditProxyPass)})
        w->setEnabled(on);
}

void TFormConfig::ButtonPastaClick()
{
    const QString start = ui->Edit11->text().isEmpty() ? QStringLiteral("/") : ui->Edit11->text();
    const QString folder = Dialogs::existingDirectory(this, QString(), start);
    // An empty result means the choice was cancelled; the folder already entered stays.
    if (!folder.isEmpty())
        ui->Edit11->setText(folder);
}

void TFormConfig::ButtonTestarProxyClick()
{
    if (!testador())
        return;
    TesteProxy t;
    t.useProxy = ui->CheckBoxUseProxy->isChecked();
    t.host = ui->EditProxyHost->text();
    t.port = ConfigSettings::PortaDoTexto(ui->EditProxyPort->text());
    t.useLogin = ui->CheckBoxUseProxyLogin->isChecked();
    t.user = ui->EditProxyUser->text();
    t.password = ui->EditProxyPass->text();
    bool ok = false;
    // An exception from the test counts as a failed connection and leads to the same message as a
    // false result.
    try {
        ok = testador()(t);
    } catch (const TecError &) {
        ok = false;
    }
    if (ok)
        Dialogs::information(this, kTitulo, QStringLiteral("Conexão realizada com sucesso!"));
    else
        Dialogs::critical(this, kTitulo, QStringLiteral("Erro ao tentar conectar à Internet"));
}

void TFormConfig::ButtonSalvarClick()
{
    // The flag is only ever set here, so a later failed save does not undo an earlier successful
    // one.
    if (SalvarConfig())
        m_salvo = true;
}

void TFormConfig::ButtonFecharClick()
{
    // A dialog opened without a settings file leaves one with what it shows.
    if (!QFileInfo::exists(GetIniFilename()))
        SalvarConfig();
    // Closing goes through done, which picks the result code.
    close();
}
