-- The central database's tables as the exchange reads and writes them (PostgreSQL form: bytea
-- where the production server has image columns). IDs are given explicitly for the rows the
-- tests place; the bid and deal rows take theirs from the server.
CREATE TABLE TPara (
  ID serial PRIMARY KEY, EntName varchar(200), EntAddress varchar(200), OrderCity varchar(50),
  OrderCitySmp varchar(20), BankName varchar(100), BankNo varchar(50), ManagerPass varchar(50),
  DefaultTLCust double precision DEFAULT 0, ServerCustStyle integer DEFAULT 0, JJHPNoReg integer DEFAULT 0,
  CanUseDec integer DEFAULT 0, CheckZCRInfo integer DEFAULT 0, SHowHisPubOnStart integer DEFAULT 1,
  HintAutoBakOnClose integer DEFAULT 1, HPSelectGridColor integer DEFAULT 5951908, ClientVerExd varchar(50),
  SetHPOnlyReg integer DEFAULT 0, SaleBillFormat varchar(50));
CREATE TABLE TCastRate (
  ID serial PRIMARY KEY, ResType integer DEFAULT 0, MarketType integer DEFAULT 0, MinMoney double precision DEFAULT 0,
  MaxMoney double precision DEFAULT 0, Rate double precision DEFAULT 0, RateZR double precision DEFAULT 0,
  BXCust double precision DEFAULT 0, OtherCust double precision DEFAULT 0, TLCust double precision DEFAULT 0);
CREATE TABLE TExdPara (ID serial PRIMARY KEY, UseForType integer DEFAULT 0, Title varchar(100));
CREATE TABLE TExdParaDetail (
  ID serial PRIMARY KEY, MainID integer DEFAULT -1, SortIdx integer DEFAULT 0, PropertyName varchar(100),
  PropertyType integer DEFAULT 0, FormatStr varchar(50), Unit varchar(20), DefaultSelect varchar(500),
  HisSelect varchar(500), CalcStr varchar(500), NoNull integer DEFAULT 0);
CREATE TABLE TCalcField (
  ID serial PRIMARY KEY, PropertyName varchar(100), PropertyType integer DEFAULT 0, FormatStr varchar(50),
  Unit varchar(20), CalcStr varchar(500));
CREATE TABLE TWordModel (
  ID serial PRIMARY KEY, ModelName varchar(100), UseType integer DEFAULT 0, ResType integer DEFAULT 13,
  NowUse integer DEFAULT 0, ModelContent bytea);
CREATE TABLE TFaceModel (
  ID serial PRIMARY KEY, ModelName varchar(100), ModelType integer DEFAULT 0, IncludePIC integer DEFAULT 0,
  PICLeft integer DEFAULT 88, PICTop integer DEFAULT 208, PICWidth integer DEFAULT 313, PICHeight integer DEFAULT 441,
  SelectStu integer DEFAULT 0, UseStu integer DEFAULT 1, BackImage bytea, ModelTxt bytea);
CREATE TABLE THP (ID serial PRIMARY KEY, HPCode integer NOT NULL, UseStu integer DEFAULT 1);
CREATE TABLE TBuy (
  ID serial PRIMARY KEY, UserType integer DEFAULT 0, Name varchar(100), Code varchar(50), City varchar(50),
  AreaClass integer DEFAULT 0, Address varchar(200), PostCode varchar(20), HomePage varchar(100), LinkName varchar(50),
  Tel varchar(50), Mobile varchar(50), Email varchar(100), Bank varchar(100), BankNo varchar(50), SFCode varchar(30));
CREATE TABLE TBuyLinker (
  ID serial PRIMARY KEY, MainID integer DEFAULT -1, Name varchar(50), Duty varchar(50), Email varchar(100),
  WorkTel varchar(50), Mobile varchar(50), Fax varchar(50), SFCode varchar(30), Address varchar(200), PostCode varchar(20));
CREATE TABLE TPubMain (
  ID serial PRIMARY KEY, PubCode varchar(50), PMHName varchar(200), PubTitle varchar(200), PubContent text,
  PubDate timestamp, SaleDate timestamp, SaleAddress varchar(200), FJFileName varchar(100), tmpSelStu integer DEFAULT 0);
CREATE TABLE TPubModel (
  ID serial PRIMARY KEY, MainID integer DEFAULT -1, UseStep integer DEFAULT 0, ModelID integer DEFAULT 0, ModelName varchar(100));
CREATE TABLE TRes (
  ID serial PRIMARY KEY, PubID integer DEFAULT -1, PMSort integer DEFAULT 0, ResCode varchar(50), ResName varchar(200),
  ProvID integer DEFAULT -1, ResType integer DEFAULT 0, PriceStyle integer DEFAULT 0, Qty double precision DEFAULT 0,
  Unit varchar(20), MoneyStart double precision DEFAULT 0, MoneyStep double precision DEFAULT 0,
  ErnMoney double precision DEFAULT 0, MoneyLimit double precision DEFAULT 0, ServerCust double precision DEFAULT 0,
  MoneyUnit integer DEFAULT 0, SaleStu integer DEFAULT 0, JJModelID integer DEFAULT 0, CJModelID integer DEFAULT 0,
  LPModelID integer DEFAULT 0, TmpSelStu integer DEFAULT 0, FaceStyle integer DEFAULT 0);
CREATE TABLE TResPara (
  ID serial PRIMARY KEY, ResID integer DEFAULT -1, ParaName varchar(100), ParaType varchar(20), ParaValue varchar(500),
  FormatStr varchar(50), Unit varchar(20), DefaultSelect varchar(500), HisSelect varchar(500), CalcStr varchar(500),
  NoNull integer DEFAULT 0);
CREATE TABLE TResFJ (
  ID serial PRIMARY KEY, MainID integer DEFAULT -1, FJType integer DEFAULT 0, FJName varchar(100), FileName varchar(100),
  AsMainMap integer DEFAULT 0, ResFJ bytea);
CREATE TABLE TResHP (ID serial PRIMARY KEY, ResID integer DEFAULT -1, HPCode integer DEFAULT 0, ClientName varchar(100));
CREATE TABLE TRegisterMain (
  ID serial PRIMARY KEY, BillID varchar(50), DvpID integer DEFAULT -1, PubID integer DEFAULT -1, PubNo varchar(50),
  RegTime timestamp, HPCode integer, EarnestMoney double precision DEFAULT 0, BZJStu integer DEFAULT 0,
  ZGQRPrinted integer DEFAULT 0, CanBuy integer DEFAULT 1, AllPP integer DEFAULT 1);
CREATE TABLE TRegisterResDetail (
  ID serial PRIMARY KEY, MainID integer DEFAULT -1, ResID integer DEFAULT -1, PMSort integer DEFAULT 0,
  ResCode varchar(50), ResName varchar(200), EarnestMoney double precision DEFAULT 0);
CREATE TABLE TRegisterUnionDetail (ID serial PRIMARY KEY, MainID integer DEFAULT -1, DvpID integer DEFAULT -1, DvpName varchar(100));
CREATE TABLE TSaleDetailed (
  ID serial PRIMARY KEY, PubID integer DEFAULT -1, PubNo varchar(50), ResID integer DEFAULT -1, PMSort integer DEFAULT 0,
  DvpID integer DEFAULT -1, OcrOrder integer DEFAULT 0, JPTimes integer DEFAULT 0, HPCode integer DEFAULT 0,
  Price double precision DEFAULT 0, Total double precision DEFAULT 0, OcrTime timestamp, ZCR varchar(50), PMZC varchar(50),
  JDR varchar(50), JDJG varchar(100), PMAddress varchar(200));
CREATE TABLE TSaleSuccess (
  ID serial PRIMARY KEY, BillID varchar(50), PubID integer DEFAULT -1, PMSort integer DEFAULT 0, ResID integer DEFAULT -1,
  ResCode varchar(50), ResTYpe integer DEFAULT 0, SaleType integer DEFAULT 1, DvpID integer DEFAULT -1, HpCode integer,
  DvpName varchar(100), Qty double precision DEFAULT 0, Price double precision DEFAULT 0, Total double precision DEFAULT 0,
  OcrTime timestamp, SaleYear varchar(10), SaleMonth varchar(10), SaleQuarter varchar(10),
  DVPCustRate double precision DEFAULT 0, DVPCustTotal double precision DEFAULT 0, PRVCustRate double precision DEFAULT 0,
  PRVCustTotal double precision DEFAULT 0, BXCust double precision DEFAULT 0, TLCust double precision DEFAULT 0,
  OtherCust double precision DEFAULT 0, EnsureStu integer DEFAULT 1);
