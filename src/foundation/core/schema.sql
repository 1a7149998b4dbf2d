-- The database of the auction program: every table, the view V_Sale and the delivered rows.
-- IDs are never reused (AUTOINCREMENT); time stamps the program relies on are local time.
-- Money columns hold 万元 (amounts) or yuan (fees) as REAL; HPCode is an integer everywhere.

CREATE TABLE TPara (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  EntName TEXT DEFAULT '', EntAddress TEXT DEFAULT '', OrderCity TEXT DEFAULT '', OrderCitySmp TEXT DEFAULT '',
  BankName TEXT DEFAULT '', BankNo TEXT DEFAULT '',
  ManagerPass TEXT DEFAULT '',
  DefaultTLCust REAL NOT NULL DEFAULT 0,
  ServerCustStyle INTEGER NOT NULL DEFAULT 0,
  JJHPNoReg INTEGER NOT NULL DEFAULT 0,
  CanUseDec INTEGER NOT NULL DEFAULT 0,
  CheckZCRInfo INTEGER NOT NULL DEFAULT 0,
  SHowHisPubOnStart INTEGER NOT NULL DEFAULT 1,
  HintAutoBakOnClose INTEGER NOT NULL DEFAULT 1,
  HPSelectGridColor INTEGER NOT NULL DEFAULT 5951908,
  ClientVerExd TEXT DEFAULT '',
  SetHPOnlyReg INTEGER NOT NULL DEFAULT 0,
  SaleBillFormat TEXT DEFAULT ''
);

CREATE TABLE TCastRate (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ResType INTEGER NOT NULL DEFAULT 0,
  MarketType INTEGER NOT NULL DEFAULT 0,
  MinMoney REAL NOT NULL DEFAULT 0,
  MaxMoney REAL NOT NULL DEFAULT 0,
  Rate REAL NOT NULL DEFAULT 0,
  RateZR REAL NOT NULL DEFAULT 0,
  BXCust REAL NOT NULL DEFAULT 0,
  OtherCust REAL NOT NULL DEFAULT 0,
  TLCust REAL NOT NULL DEFAULT 0
);
CREATE INDEX IX_TCastRate_Type ON TCastRate(ResType, MarketType, MinMoney);

CREATE TABLE TExdPara (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  UseForType INTEGER NOT NULL DEFAULT 0,
  Title TEXT DEFAULT ''
);

CREATE TABLE TExdParaDetail (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  SortIdx INTEGER NOT NULL DEFAULT 0,
  PropertyName TEXT DEFAULT '',
  PropertyType INTEGER NOT NULL DEFAULT 0,
  FormatStr TEXT DEFAULT '',
  Unit TEXT DEFAULT '',
  DefaultSelect TEXT DEFAULT '',
  HisSelect TEXT DEFAULT '',
  CalcStr TEXT DEFAULT '',
  NoNull INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_TExdParaDetail_Main ON TExdParaDetail(MainID, SortIdx);

CREATE TABLE TCalcField (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PropertyName TEXT DEFAULT '',
  PropertyType INTEGER NOT NULL DEFAULT 0,
  FormatStr TEXT DEFAULT '',
  Unit TEXT DEFAULT '',
  CalcStr TEXT DEFAULT ''
);

CREATE TABLE TWordModel (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModelName TEXT DEFAULT '',
  UseType INTEGER NOT NULL DEFAULT 0,
  ResType INTEGER NOT NULL DEFAULT 13,
  NowUse INTEGER NOT NULL DEFAULT 0,
  ModelContent BLOB
);

CREATE TABLE TFaceModel (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModelName TEXT DEFAULT '',
  ModelType INTEGER NOT NULL DEFAULT 0,
  IncludePIC INTEGER NOT NULL DEFAULT 0,
  PICLeft INTEGER NOT NULL DEFAULT 88,
  PICTop INTEGER NOT NULL DEFAULT 208,
  PICWidth INTEGER NOT NULL DEFAULT 313,
  PICHeight INTEGER NOT NULL DEFAULT 441,
  SelectStu INTEGER NOT NULL DEFAULT 0,
  UseStu INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE THP (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  HPCode INTEGER NOT NULL UNIQUE,
  UseStu INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE TWHBL (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  USD REAL NOT NULL DEFAULT 0,
  HKD REAL NOT NULL DEFAULT 0,
  EUR REAL NOT NULL DEFAULT 0
);

CREATE TABLE TCustprovince (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  province TEXT DEFAULT '',
  provinceID TEXT DEFAULT ''
);

-- City IDs are assigned by the program (largest + 1) and by the off-site download.
CREATE TABLE TCustcity (
  ID INTEGER PRIMARY KEY,
  cityID TEXT DEFAULT '',
  city TEXT DEFAULT '',
  father TEXT DEFAULT ''
);

CREATE TABLE TEmployee (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Name TEXT DEFAULT '',
  EMail TEXT DEFAULT ''
);

CREATE TABLE TBuy (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  UserType INTEGER NOT NULL DEFAULT 0,
  Name TEXT DEFAULT '',
  Code TEXT,
  City TEXT DEFAULT '',
  AreaClass INTEGER NOT NULL DEFAULT 0,
  Address TEXT DEFAULT '', PostCode TEXT DEFAULT '', HomePage TEXT DEFAULT '',
  LinkName TEXT DEFAULT '', Tel TEXT DEFAULT '', Mobile TEXT DEFAULT '', Email TEXT DEFAULT '',
  Bank TEXT DEFAULT '', BankNo TEXT DEFAULT '', SFCode TEXT DEFAULT ''
);
CREATE INDEX IX_TBuy_Name ON TBuy(Name);

CREATE TABLE TBuyLinker (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  Name TEXT DEFAULT '', Duty TEXT DEFAULT '', Email TEXT DEFAULT '', WorkTel TEXT DEFAULT '',
  Mobile TEXT DEFAULT '', Fax TEXT DEFAULT '', SFCode TEXT DEFAULT '', Address TEXT DEFAULT '',
  PostCode TEXT DEFAULT ''
);
CREATE INDEX IX_TBuyLinker_Main ON TBuyLinker(MainID);

CREATE TABLE TPubMain (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PubCode TEXT DEFAULT '',
  PMHName TEXT DEFAULT '',
  PubTitle TEXT DEFAULT '',
  PubContent TEXT DEFAULT '',
  PubDate TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  SaleDate TEXT,
  SaleAddress TEXT DEFAULT '',
  FJFileName TEXT DEFAULT '',
  tmpSelStu INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE TPubModel (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  UseStep INTEGER NOT NULL DEFAULT 0,
  ModelID INTEGER NOT NULL DEFAULT 0,
  ModelName TEXT DEFAULT ''
);
CREATE INDEX IX_TPubModel_Main ON TPubModel(MainID, UseStep);

CREATE TABLE TRes (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PubID INTEGER NOT NULL DEFAULT -1,
  PMSort INTEGER NOT NULL DEFAULT 0,
  ResCode TEXT UNIQUE,
  ResName TEXT DEFAULT '',
  ProvID INTEGER NOT NULL DEFAULT -1,
  ResType INTEGER NOT NULL DEFAULT 0,
  PriceStyle INTEGER NOT NULL DEFAULT 0,
  Qty REAL NOT NULL DEFAULT 0,
  Unit TEXT DEFAULT '',
  MoneyStart REAL NOT NULL DEFAULT 0,
  MoneyStep REAL NOT NULL DEFAULT 0,
  ErnMoney REAL NOT NULL DEFAULT 0,
  MoneyLimit REAL NOT NULL DEFAULT 0,
  ServerCust REAL NOT NULL DEFAULT 0,
  MoneyUnit INTEGER NOT NULL DEFAULT 0,
  SaleStu INTEGER NOT NULL DEFAULT 0,
  JJModelID INTEGER NOT NULL DEFAULT 0,
  CJModelID INTEGER NOT NULL DEFAULT 0,
  LPModelID INTEGER NOT NULL DEFAULT 0,
  TmpSelStu INTEGER NOT NULL DEFAULT 0,
  FaceStyle INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_TRes_Pub ON TRes(PubID, PMSort);

CREATE TABLE TResPara (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ResID INTEGER NOT NULL DEFAULT -1,
  ParaName TEXT DEFAULT '',
  ParaType TEXT DEFAULT '文本',
  ParaValue TEXT DEFAULT '',
  FormatStr TEXT DEFAULT '',
  Unit TEXT DEFAULT '',
  DefaultSelect TEXT DEFAULT '',
  HisSelect TEXT DEFAULT '',
  CalcStr TEXT DEFAULT '',
  NoNull INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_TResPara_Res ON TResPara(ResID);

CREATE TABLE TResFJ (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  FJType INTEGER NOT NULL DEFAULT 0,
  FJName TEXT DEFAULT '',
  FileName TEXT DEFAULT '',
  AsMainMap INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_TResFJ_Main ON TResFJ(MainID);

CREATE TABLE TResHP (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ResID INTEGER NOT NULL DEFAULT -1,
  HPCode INTEGER NOT NULL DEFAULT 0,
  ClientName TEXT DEFAULT ''
);
CREATE INDEX IX_TResHP_Res ON TResHP(ResID);

CREATE TABLE TRegisterMain (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  BillID TEXT DEFAULT '',
  DvpID INTEGER NOT NULL DEFAULT -1,
  PubID INTEGER NOT NULL DEFAULT -1,
  PubNo TEXT DEFAULT '',
  RegTime TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  HPCode INTEGER,
  EarnestMoney REAL NOT NULL DEFAULT 0,
  BZJStu INTEGER NOT NULL DEFAULT 0,
  ZGQRPrinted INTEGER NOT NULL DEFAULT 0,
  CanBuy INTEGER NOT NULL DEFAULT 1,
  AllPP INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IX_TRegisterMain_Pub ON TRegisterMain(PubID, HPCode);

CREATE TABLE TRegisterResDetail (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  ResID INTEGER NOT NULL DEFAULT -1,
  PMSort INTEGER NOT NULL DEFAULT 0,
  ResCode TEXT DEFAULT '',
  ResName TEXT DEFAULT '',
  EarnestMoney REAL NOT NULL DEFAULT 0
);
CREATE INDEX IX_TRegisterResDetail_Main ON TRegisterResDetail(MainID, ResID);
CREATE INDEX IX_TRegisterResDetail_Res ON TRegisterResDetail(ResID);

CREATE TABLE TRegisterUnionDetail (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  DvpID INTEGER NOT NULL DEFAULT -1,
  DvpName TEXT DEFAULT ''
);
CREATE INDEX IX_TRegisterUnionDetail_Main ON TRegisterUnionDetail(MainID);

CREATE TABLE TSaleDetailed (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PubID INTEGER NOT NULL DEFAULT -1,
  PubNo TEXT DEFAULT '',
  ResID INTEGER NOT NULL DEFAULT -1,
  PMSort INTEGER NOT NULL DEFAULT 0,
  DvpID INTEGER NOT NULL DEFAULT -1,
  OcrOrder INTEGER NOT NULL DEFAULT 0,
  JPTimes INTEGER NOT NULL DEFAULT 0,
  HPCode INTEGER NOT NULL DEFAULT 0,
  Price REAL NOT NULL DEFAULT 0,
  Total REAL NOT NULL DEFAULT 0,
  OcrTime TEXT,
  ZCR TEXT DEFAULT '', PMZC TEXT DEFAULT '', JDR TEXT DEFAULT '', JDJG TEXT DEFAULT '',
  PMAddress TEXT DEFAULT ''
);
CREATE INDEX IX_TSaleDetailed_Lot ON TSaleDetailed(PubID, ResID, OcrOrder);
CREATE INDEX IX_TSaleDetailed_Res ON TSaleDetailed(ResID, HPCode);

-- Past texts of the officer and venue boxes of the bid log, each with the number of bids that
-- carry it. The triggers keep it in step with every writer of the log, so the drop-down
-- histories read the distinct values here instead of scanning every bid of every season.
CREATE TABLE TSaleDetailedHistory (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Field TEXT NOT NULL,
  Value TEXT NOT NULL,
  Uses INTEGER NOT NULL DEFAULT 0,
  UNIQUE (Field, Value)
);
CREATE TRIGGER TR_TSaleDetailed_HistoryInsert AFTER INSERT ON TSaleDetailed BEGIN
  INSERT INTO TSaleDetailedHistory (Field, Value, Uses)
    SELECT f, v, 1 FROM (SELECT 'ZCR' AS f, NEW.ZCR AS v UNION ALL SELECT 'PMZC', NEW.PMZC
                         UNION ALL SELECT 'JDR', NEW.JDR UNION ALL SELECT 'JDJG', NEW.JDJG
                         UNION ALL SELECT 'PMAddress', NEW.PMAddress)
    WHERE v IS NOT NULL AND v <> ''
    ON CONFLICT (Field, Value) DO UPDATE SET Uses = Uses + 1;
END;
CREATE TRIGGER TR_TSaleDetailed_HistoryDelete AFTER DELETE ON TSaleDetailed BEGIN
  UPDATE TSaleDetailedHistory SET Uses = Uses - 1
    WHERE (Field = 'ZCR' AND Value = OLD.ZCR) OR (Field = 'PMZC' AND Value = OLD.PMZC)
       OR (Field = 'JDR' AND Value = OLD.JDR) OR (Field = 'JDJG' AND Value = OLD.JDJG)
       OR (Field = 'PMAddress' AND Value = OLD.PMAddress);
  DELETE FROM TSaleDetailedHistory
    WHERE Uses <= 0 AND ((Field = 'ZCR' AND Value = OLD.ZCR) OR (Field = 'PMZC' AND Value = OLD.PMZC)
       OR (Field = 'JDR' AND Value = OLD.JDR) OR (Field = 'JDJG' AND Value = OLD.JDJG)
       OR (Field = 'PMAddress' AND Value = OLD.PMAddress));
END;
CREATE TRIGGER TR_TSaleDetailed_HistoryUpdate AFTER UPDATE OF ZCR, PMZC, JDR, JDJG, PMAddress ON TSaleDetailed BEGIN
  UPDATE TSaleDetailedHistory SET Uses = Uses - 1
    WHERE (Field = 'ZCR' AND Value = OLD.ZCR) OR (Field = 'PMZC' AND Value = OLD.PMZC)
       OR (Field = 'JDR' AND Value = OLD.JDR) OR (Field = 'JDJG' AND Value = OLD.JDJG)
       OR (Field = 'PMAddress' AND Value = OLD.PMAddress);
  DELETE FROM TSaleDetailedHistory
    WHERE Uses <= 0 AND ((Field = 'ZCR' AND Value = OLD.ZCR) OR (Field = 'PMZC' AND Value = OLD.PMZC)
       OR (Field = 'JDR' AND Value = OLD.JDR) OR (Field = 'JDJG' AND Value = OLD.JDJG)
       OR (Field = 'PMAddress' AND Value = OLD.PMAddress));
  INSERT INTO TSaleDetailedHistory (Field, Value, Uses)
    SELECT f, v, 1 FROM (SELECT 'ZCR' AS f, NEW.ZCR AS v UNION ALL SELECT 'PMZC', NEW.PMZC
                         UNION ALL SELECT 'JDR', NEW.JDR UNION ALL SELECT 'JDJG', NEW.JDJG
                         UNION ALL SELECT 'PMAddress', NEW.PMAddress)
    WHERE v IS NOT NULL AND v <> ''
    ON CONFLICT (Field, Value) DO UPDATE SET Uses = Uses + 1;
END;

CREATE TABLE TSaleSuccess (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  BillID TEXT DEFAULT '',
  PubID INTEGER NOT NULL DEFAULT -1,
  PMSort INTEGER NOT NULL DEFAULT 0,
  ResID INTEGER NOT NULL DEFAULT -1,
  ResCode TEXT DEFAULT '',
  ResTYpe INTEGER NOT NULL DEFAULT 0,
  SaleType INTEGER NOT NULL DEFAULT 1,
  DvpID INTEGER NOT NULL DEFAULT -1,
  HpCode INTEGER,
  DvpName TEXT,
  Qty REAL NOT NULL DEFAULT 0,
  Price REAL NOT NULL DEFAULT 0,
  Total REAL NOT NULL DEFAULT 0,
  OcrTime TEXT,
  SaleYear TEXT DEFAULT '',
  SaleMonth TEXT DEFAULT '',
  SaleQuarter TEXT DEFAULT '',
  DVPCustRate REAL NOT NULL DEFAULT 0,
  DVPCustTotal REAL NOT NULL DEFAULT 0,
  PRVCustRate REAL NOT NULL DEFAULT 0,
  PRVCustTotal REAL NOT NULL DEFAULT 0,
  BXCust REAL NOT NULL DEFAULT 0,
  TLCust REAL NOT NULL DEFAULT 0,
  OtherCust REAL NOT NULL DEFAULT 0
);
CREATE INDEX IX_TSaleSuccess_Pub ON TSaleSuccess(PubID, ResID);
CREATE INDEX IX_TSaleSuccess_Bill ON TSaleSuccess(BillID);
-- The numeric serial of each year's bill numbers ("2024-0042" -> "2024-", 42); the next bill
-- number reads the largest entry of its year. Serials with anything but digits stay out.
CREATE INDEX IX_TSaleSuccess_BillSerial
  ON TSaleSuccess(substr(BillID, 1, 5), CAST(substr(BillID, 6) AS INTEGER))
  WHERE length(BillID) > 5 AND substr(BillID, 6) NOT GLOB '*[^0-9]*';

CREATE TABLE TShowContent (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Content TEXT DEFAULT ''
);

-- Deal rows as the statistics read them; LEFT JOINs keep deals without a consignor or bidder.
CREATE VIEW V_Sale AS
  SELECT s.ID AS ID, s.SaleYear AS SaleYear, s.SaleQuarter AS SaleQuarter, s.ResTYpe AS ResType,
         b.Name AS DvpName, p.PubCode AS PubCode, pv.Name AS ProvName,
         s.Total AS Total, s.DVPCustTotal AS DVPCustTotal, s.PRVCustTotal AS PRVCustTotal,
         s.SaleType AS SaleType
  FROM TSaleSuccess s
  LEFT JOIN TBuy b ON b.ID = s.DvpID
  LEFT JOIN TPubMain p ON p.ID = s.PubID
  LEFT JOIN TRes r ON r.ID = s.ResID
  LEFT JOIN TBuy pv ON pv.ID = r.ProvID;

-- Delivered rows.
-- The delivered administrator password is empty; like every password it is kept only as its hash.
INSERT INTO TPara (EntName, ServerCustStyle, SHowHisPubOnStart, HintAutoBakOnClose, HPSelectGridColor, ClientVerExd, ManagerPass)
  VALUES ('', 0, 1, 1, 5951908, '2026121201',
          'pbkdf2-sha256$100000$mpxKTUlNvBjpjoxUG+G9yQ==$IK5EFNEb2QovPdW7tapC5fju+Y2I9RJ74Pjc+K4+VqM=');
INSERT INTO TWHBL (USD, HKD, EUR) VALUES (0, 0, 0);
INSERT INTO TShowContent (Content) VALUES ('');
