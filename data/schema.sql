-- The text database ("tu.dat", "tu-es.dat"): the content's texts and the points' places on the ear
-- pictures. Also loaded by the tests' fixture databases, so it stays plain SQLite SQL.

-- Named HTML texts; the row named 'Disclaimer' is the information page.
CREATE TABLE imageText (
    name TEXT,
    text TEXT DEFAULT ''
);

CREATE TABLE ChartInfo (
    id INTEGER PRIMARY KEY,
    name TEXT,
    description TEXT DEFAULT '',
    -- One picture id per view (anterior left/right, posterior left/right); 0 when the chart has no such view.
    ant_left_image_id INTEGER DEFAULT 0,
    ant_right_image_id INTEGER DEFAULT 0,
    post_left_image_id INTEGER DEFAULT 0,
    post_right_image_id INTEGER DEFAULT 0
);

CREATE TABLE ProtocolInfo (
    id INTEGER PRIMARY KEY,
    name TEXT,
    description TEXT DEFAULT '',
    causes TEXT DEFAULT '',
    treatment TEXT DEFAULT '',
    complications TEXT DEFAULT '',
    ant_left_image_id INTEGER DEFAULT 0,
    ant_right_image_id INTEGER DEFAULT 0,
    post_left_image_id INTEGER DEFAULT 0,
    post_right_image_id INTEGER DEFAULT 0
);

CREATE TABLE PointInfo (
    id INTEGER PRIMARY KEY,
    name TEXT,
    description TEXT DEFAULT '',
    tcm TEXT DEFAULT '',
    aka TEXT DEFAULT '',
    emotions TEXT DEFAULT '',
    -- Pixels of the ear background picture of the point's side.
    x_coord INTEGER DEFAULT 0,
    y_coord INTEGER DEFAULT 0,
    -- 1 circle, 2 triangle, 3 square, 4 no marker (the point has a picture of its own: image_id).
    point_type INTEGER DEFAULT 1,
    image_id INTEGER DEFAULT 0,
    is_posterior INTEGER DEFAULT 0,
    -- 1 anterior (views 0 and 1), 2 posterior (views 2 and 3).
    background_id INTEGER DEFAULT 1
);

CREATE TABLE ChartToPoint (
    chart_id INTEGER,
    point_id INTEGER
);

CREATE TABLE ProtocolToPoint (
    protocol_id INTEGER,
    point_id INTEGER,
    isSecondary INTEGER DEFAULT 0
);

CREATE INDEX ChartToPoint_chart ON ChartToPoint (chart_id);
CREATE INDEX ProtocolToPoint_protocol ON ProtocolToPoint (protocol_id);
