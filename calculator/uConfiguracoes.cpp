/*
 * Edits the station's defaults: a user name and a set of yes/no marks, carried together in a
 * PadroesEstacao. FormShow loads them through TdmCalculo into the controls and btnImprimirClick
 * gathers them again and saves, so a new default has to be added in both places.
 */
#include "calculator/uConfiguracoes.h"

#include "calculator/Controles.h"
#include "calculator/Dravik.h"
#include "calculator/uDMCalculo.h"
#include "common/About.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "ui_uConfiguracoes.h"

#include <QLineEdit>
#include <QShowEvent>

TFRMConfiguracoes::TFRMConfiguracoes(TdmCalculo &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRMConfiguracoes>()), m_dm(dm)
{
    ui->setupUi(this);
    setWindowTitle(QString::fromUtf8(kNomeEditora));
    BordaFixa(this);
    ui->edtUsuario->lineEdit()->setMaxLength(20);
    // The user name is kept in upper case, as the worksheets store it.
    Controles::maiusculas(ui->edtUsuario->lineEdit());
    connect(ui->btnImprimir, &QToolButton::clicked, this, &TFRMConfiguracoes::btnImprimirClick);
    connect(ui->btnCancelar, &QToolButton::clicked, this, &TFRMConfiguracoes::btnCancelarClick);
}

TFRMConfiguracoes::~TFRMConfiguracoes() = default;

void TFRMConfiguracoes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // reloading then would overwrite marks not yet saved.
    if (!event->spontaneous())
        FormShow();
}

void TFRMConfiguracoes::FormShow()
{
    try {
        // The defaults are read whole before any control is touched, so a failed read leaves the
        // controls as they were.
        const PadroesEstacao p = m_dm.CarregaPadroesEstacao();
        ui->edtUsuario->setEditText(p.usuario);
        ui->Capatazia->setChecked(p.cpt);
        ui->incideII->setChecked(p.ii);
        ui->IncideIPI->setChecked(p.ipi);
        ui->IncidePIS->setChecked(p.pis);
        ui->IncideCOFINS->setChecked(p.cofins);
        ui->IncideSISCOMEX->setChecked(p.siscomex);
        ui->IncideARM->setChecked(p.arm);
        ui->IncideAFRMM->setChecked(p.afrmm);
        ui->IncideOutros->setChecked(p.outros);
    } catch (const TecError &e) {
        Dialogs::critical(this, windowTitle(), e.message());
    }
}

void TFRMConfiguracoes::btnImprimirClick()
{
    // Starts from a fresh structure, so a field not copied from a control would be saved with its
    // initial value.
    PadroesEstacao p;
    p.usuario = ui->edtUsuario->currentText();
    p.cpt = ui->Capatazia->isChecked();
    p.ii = ui->incideII->isChecked();
    p.ipi = ui->IncideIPI->isChecked();
    p.pis = ui->IncidePIS->isChecked();
    p.cofins = ui->IncideCOFINS->isChecked();
    p.siscomex = ui->IncideSISCOMEX->isChecked();
    p.arm = ui->IncideARM->isChecked();
    p.afrmm = ui->IncideAFRMM->isChecked();
    p.outros = ui->IncideOutros->isChecked();
    try {
        m_dm.GravaPadroesEstacao(p);
        // Reached only once the save has returned; on a TecError the dialog stays open with the
        // entries still in place.
        accept();
    } catch (const TecError &e) {
        Dialogs::critical(this, windowTitle(), e.message());
    }
}

void TFRMConfiguracoes::btnCancelarClick()
{
    reject();
}
