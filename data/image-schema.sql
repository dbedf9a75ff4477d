-- The image databases ("hinh.dat" for both languages, "hinh-en.dat" and "hinh-es.dat" for the
-- pictures that differ by language). Both tables have the same shape; `image` holds PNG bytes.
CREATE TABLE background (
    id INTEGER PRIMARY KEY,
    file_name TEXT,
    image BLOB
);

CREATE TABLE image (
    id INTEGER PRIMARY KEY,
    file_name TEXT,
    image BLOB
);

CREATE INDEX background_file_name ON background (file_name);
CREATE INDEX image_file_name ON image (file_name);
