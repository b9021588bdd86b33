-- updateTo162: the subscription reports. Each report file is recorded in subscription_reports
-- by its vendor, kind and day; its rows replace that day's rows of the vendor on re-import.
CREATE TABLE IF NOT EXISTS subscription_reports (vendor TEXT NOT NULL, kind TEXT NOT NULL, date TEXT NOT NULL, PRIMARY KEY (vendor, kind, date));
CREATE TABLE IF NOT EXISTS subscription_snapshots (vendor TEXT, date TEXT, app_name TEXT, app_id INTEGER, subscription_name TEXT, subscription_id INTEGER, group_id INTEGER, duration TEXT, offer_name TEXT, customer_price REAL, customer_currency TEXT, proceeds REAL, proceeds_currency TEXT, device TEXT, country TEXT, standard INTEGER, free_trial INTEGER, pay_up_front INTEGER, pay_as_you_go INTEGER, promo_free INTEGER, promo_pay_up_front INTEGER, promo_pay_as_you_go INTEGER, code_free INTEGER, code_pay_up_front INTEGER, code_pay_as_you_go INTEGER, win_back_free INTEGER, win_back_pay_up_front INTEGER, win_back_pay_as_you_go INTEGER, opt_ins INTEGER, billing_retry INTEGER, grace_period INTEGER, subscribers INTEGER, proceeds_in_usd REAL, proceeds_in_eur REAL, proceeds_in_gbp REAL, proceeds_in_jpy REAL, proceeds_in_aud REAL, proceeds_in_cad REAL);
CREATE TABLE IF NOT EXISTS subscription_events (vendor TEXT, report_date TEXT, event_date TEXT, event TEXT, app_name TEXT, app_id INTEGER, subscription_name TEXT, subscription_id INTEGER, duration TEXT, offer_type TEXT, offer_duration TEXT, country TEXT, cancellation_reason TEXT, quantity INTEGER);
CREATE INDEX IF NOT EXISTS subscription_snapshots_vd_index ON subscription_snapshots (vendor, date);
CREATE INDEX IF NOT EXISTS subscription_snapshots_date_index ON subscription_snapshots (date);
CREATE INDEX IF NOT EXISTS subscription_events_vr_index ON subscription_events (vendor, report_date);
CREATE INDEX IF NOT EXISTS subscription_events_date_index ON subscription_events (event_date);
INSERT OR REPLACE INTO schema (id, version) VALUES (15, '1.6.2');
