/*
 * Asks for a currency and a period and passes them to the callback in m_busca, which does the
 * actual search. The dialog stays open afterwards, so several searches can follow one another, and
 * on closing it keeps the dates for its opener to read.
 */
#include "browser/FrmMoedasBusca.h"
#include "ui_FrmMoedasBusca.h"

#include "browser/unitFrameMoeda.h"
#include "common/aguarde.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"

#include <QApplication>
#include <QScopeGuard>

TMoedasBusca::TMoedasBusca(Connection &db, const QDate &inicio, const QDate &fim, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::MoedasBusca>()), m_dtInicial(inicio), m_dtFinal(fim)
{
    ui->setupUi(this);
    ui->DataInicial->setDate(inicio);
    ui->DataFinal->setDate(fim);
    ui->FrameMoedas1->Carrega(
        db, QStringLiteral("SELECT DISTINCT codigo, descricao, simbolo FROM codpais "
                           "ORDER BY descricao"));
    connect(ui->BtnExecuta, &QAbstractButton::clicked, this, &TMoedasBusca::BtnExecutaClick);
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, &TMoedasBusca::BitBtn1Click);
    connect(ui->BtnFechar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TMoedasBusca::~TMoedasBusca() = default;

TFrameMoedas *TMoedasBusca::FrameMoedas1() const
{
    return ui->FrameMoedas1;
}

void TMoedasBusca::BtnExecutaClick()
{
    const QDate inicio = ui->DataInicial->date();
    const QDate fim = ui->DataFinal->date();
    if (inicio > fim) {
        Dialogs::warning(this, windowTitle(),
                         QString::fromUtf8("A Data Inicial deve ser MENOR ou IGUAL à Data Final!"));
        return;
    }
    if (!m_busca)
        return;
    ui->BtnExecuta->setEnabled(false);
    ui->BtnFechar->setEnabled(true);
    TFormAguarde aguarde(this);
    aguarde.show();
    aguarde.SetTexto(QStringLiteral("Localizando..."));
    // Enables the button again on every way out, including an exception that the catch below does
    // not handle.
    const auto reabilita = qScopeGuard([this] { ui->BtnExecuta->setEnabled(true); });
    try {
        m_busca(ui->FrameMoedas1->Codigo(), inicio, fim);
    } catch (const TecError &erro) {
        // The wait window goes first, so that it does not stay up beside the error message.
        aguarde.hide();
        Dialogs::critical(this, windowTitle(), erro.message());
    }
}

void TMoedasBusca::BitBtn1Click()
{
    // Searches today alone. Even if midnight passes between the two calls, the start cannot come
    // after the end, so the date check accepts it.
    ui->DataInicial->setDate(QDate::currentDate());
    ui->DataFinal->setDate(QDate::currentDate());
    BtnExecutaClick();
}

void TMoedasBusca::done(int result)
{
    // Copies the fields on any closing, so dates edited without a search are kept too, and without
    // the order check that BtnExecutaClick makes.
    SetDtInicial(ui->DataInicial->date());
    SetDtFinal(ui->DataFinal->date());
    QDialog::done(result);
}
