/*
 * Holds the two dates of a period and sets them from radio buttons or a button for today. The
 * button ids index the table of days, so both must keep the same order. Buttons that set or
 * confirm dates themselves first clear the radio choice, because a later AplicaEscolha would
 * otherwise overwrite those dates.
 */
#include "browser/unitFrameMoedaData.h"
#include "ui_unitFrameMoedaData.h"

#include <QButtonGroup>

namespace {

// Days back of "Atual", "Semana", "Mês" and "Ano".
constexpr int Dias[] = {0, 7, 30, 365};

} // namespace

TFrameMoedaData::TFrameMoedaData(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::FrameMoedaData>())
{
    ui->setupUi(this);
    m_escolha = new QButtonGroup(this);
    m_escolha->addButton(ui->rbAtual, 0);
    m_escolha->addButton(ui->rbSemana, 1);
    m_escolha->addButton(ui->rbMes, 2);
    m_escolha->addButton(ui->rbAno, 3);
    connect(m_escolha, &QButtonGroup::idClicked, this, [this](int id) { SetDate(Dias[id]); });
    connect(ui->btnAtual, &QAbstractButton::clicked, this, [this] {
        limpaEscolha();
        SetDataInicial(QDate::currentDate());
        SetDataFinal(QDate::currentDate());
    });
    connect(ui->btnSelecionar, &QAbstractButton::clicked, this, [this] {
        limpaEscolha();
        emit Selecionado();
    });
    SetDate(0);
}

TFrameMoedaData::~TFrameMoedaData() = default;

void TFrameMoedaData::SetDate(int days)
{
    // With today on 15 March of a common year, 30 days back gives 13 February.
    SetDataInicial(QDate::currentDate().addDays(-days));
    SetDataFinal(QDate::currentDate());
}

void TFrameMoedaData::AplicaEscolha()
{
    // checkedId is -1 when no button is checked, and the dates then stay as they are.
    const int escolha = m_escolha->checkedId();
    if (escolha >= 0)
        SetDate(Dias[escolha]);
}

QDate TFrameMoedaData::DataInicial() const
{
    return ui->DataInicial->date();
}

QDate TFrameMoedaData::DataFinal() const
{
    return ui->DataFinal->date();
}

void TFrameMoedaData::SetDataInicial(const QDate &data)
{
    ui->DataInicial->setDate(data);
}

void TFrameMoedaData::SetDataFinal(const QDate &data)
{
    ui->DataFinal->setDate(data);
}

void TFrameMoedaData::limpaEscolha()
{
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for a
    // moment.
    m_escolha->setExclusive(false);
    if (QAbstractButton *marcado = m_escolha->checkedButton())
        marcado->setChecked(false);
    m_escolha->setExclusive(true);
}
