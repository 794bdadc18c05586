// dwg2dxf DRAWING.dwg OUT.dxf: converts a DWG drawing into a DXF drawing with
// LibreDWG (the WebAssembly build of @mlightcad/libredwg-web), offline.
// ACAD runs it under Node.js with --liftoff-only. Exit status 0 when OUT.dxf
// was written, 3 when LibreDWG cannot read the drawing, 2 for a wrong call or
// a file that cannot be read or written; the last line on standard error says
// why.
import { createModule } from '@mlightcad/libredwg-web';
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

// LibreDWG's error bits from its "critical" one up; below it the drawing was
// read with warnings.
const critical = 128;
const reasons = [
  [8192, 'out of memory'],
  [4096, 'input or output error'],
  [2048, 'not a valid DWG file'],
  [1024, 'internal error'],
  [512, 'a page of the file not found'],
  [256, 'a section of the file not found'],
  [128, 'its classes not found'],
];

function fail(status, message) {
  process.stderr.write(`\n${message}\n`);
  process.exit(status);
}

const [input, output] = process.argv.slice(2);
if (!input || !output) fail(2, 'usage: dwg2dxf DRAWING.dwg OUT.dxf');

let bytes;
try {
  bytes = readFileSync(input);
} catch (error) {
  fail(2, `cannot read ${input}: ${error.message}`);
}

const wasmFolder = fileURLToPath(new URL('./node_modules/@mlightcad/libredwg-web/wasm/', import.meta.url));
// LibreDWG's own chatter stays out of the log; our reason is its last line.
const libredwg = await createModule({ locateFile: (name) => wasmFolder + name, print: () => {}, printErr: () => {} });
libredwg.FS.writeFile('/drawing.dwg', bytes);
const error = libredwg.dwg_write_dxf('/drawing.dwg', '/drawing.dxf');
if (error >= critical) {
  const why = reasons.filter(([bit]) => (error & bit) !== 0).map(([, text]) => text);
  fail(3, `LibreDWG error ${error}: ${why.join(', ')}`);
}
let dxf;
try {
  dxf = libredwg.FS.readFile('/drawing.dxf');
} catch {
  fail(3, `LibreDWG wrote no DXF (error ${error})`);
}
try {
  writeFileSync(output, dxf);
} catch (err) {
  fail(2, `cannot write ${output}: ${err.message}`);
}
