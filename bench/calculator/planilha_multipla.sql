-- One saved multi-addition worksheet, code 0000015000: 200 additions on positions of the sample
-- with one tariff line each, FOB in dollars, freight in euros, ten debits. The benchmarks that
-- open it load this into a database that holds the sample tariff.
INSERT INTO planilha (ID, CODIGO, NOMEPL, USUARIO, ARQUIVO, DATAATUAL, HORA, VALORFOB, MOEDAFOB,
  COTACAOFOB, VALORFRETE, MOEDAFRETE, COTACAOFRE, VALORCAPAT, MOEDACAPAT, COTACAOCAP, SEGUROVAL,
  VALORSEGUR, MOEDASEGUR, COTACAOSEG, PESO, QTDEADICAO, SISCOMEX, MOEDA, COTACAOUSD, SWIFT,
  COTACAOME, TIPO, TRANSTIPO, MARINHA, ARM, CPT, OBS, INCIDEII, INCIDEIPI, INCIDEPIS,
  INCIDECOFINS, INCIDESISCOMEX, INCIDEARM, INCIDEAFRMM, INCIDEOUTROS, VALOROUTROSBR, IP, CLIENTE,
  OutrasAFRMM)
VALUES (15000, '0000015000', 'IMPORTADORA DE TESTE', 'ANA', 'MUITAS', CURDATE(), '10:00', 20000,
  '220', 5, 900, '978', 5.5, 120, '790', 1, 1, 0.5, '220', 5, 2000, 200, 3000,
  (SELECT MAX(dtini) FROM codfator WHERE codpais = 42), 5, '978', 5.5, 2, 1, 0, 0.42, 1,
  'Estimativa de teste', 1, 1, 1, 1, 1, 0, 0, 0, 0, '0.0.0.0', '0', 150);
INSERT INTO item (ID, PLANILHA, ITEM, NCM, TIPO, C, DESCRICAO, COMENTARIO, TEXTO, UNIDADE, NVE,
  SECEX, TECII, TECIPI, TECPIS, TECCOFINS, TECICMS, QTDE, PESO, TIPOII, TIPOIPI, TIPOPIS,
  TIPOCOFINS, TIPOICMS, PERCII, PERCIPI, PERCPIS, PERCCOFINS, PERCICMS, MOEDAFOB, COTACAOFOB,
  VALORFOB, ACORDO, MARGEM, ARM, TRANSPTIPO, MARINHA, OutrasAFRMM, IP, CLIENTE)
SELECT 20000 + n, 15000, n, posicao, tipo, c, descricao, '', descricao, 'UN', 'NÃO', '', '14',
  '10', '2,1', '9,65', '18', 1, 10, 0, 0, 0, 0, 0, 14, 10, 2.1, 9.65, 18, '220', 5, 100, 0, 0,
  0.42, 1, 0, 150, '0.0.0.0', '0'
FROM (SELECT t.posicao, t.tipo, t.c, t.descricao, ROW_NUMBER() OVER (ORDER BY t.posicao) n
      FROM tec t JOIN (SELECT posicao FROM tec WHERE LENGTH(posicao) = 10 GROUP BY posicao
                       HAVING COUNT(*) = 1 ORDER BY posicao LIMIT 200 OFFSET 500) u
      ON u.posicao = t.posicao) x;
INSERT INTO debito VALUES (30001, 15000, 'Despesa 1', 100.5, 0, 0, '0.0.0.0', '0'),
  (30002, 15000, 'Despesa 2', 200.5, 0, 0, '0.0.0.0', '0'),
  (30003, 15000, 'Despesa 3', 300.5, 0, 0, '0.0.0.0', '0'),
  (30004, 15000, 'Despesa 4', 400.5, 0, 0, '0.0.0.0', '0'),
  (30005, 15000, 'Despesa 5', 500.5, 0, 0, '0.0.0.0', '0'),
  (30006, 15000, 'Despesa 6', 600.5, 0, 0, '0.0.0.0', '0'),
  (30007, 15000, 'Despesa 7', 700.5, 0, 0, '0.0.0.0', '0'),
  (30008, 15000, 'Despesa 8', 800.5, 0, 0, '0.0.0.0', '0'),
  (30009, 15000, 'Despesa 9', 900.5, 0, 0, '0.0.0.0', '0'),
  (30010, 15000, 'Despesa 10', 1000.5, 0, 0, '0.0.0.0', '0');
