// The live view's page: draws the snapshots the simulator streams, and sends
// the user's actions back, which the simulator applies at the next bus call.
// A snapshot comes whole, or as the slaves that changed since the one before;
// each slave's card is built once, when it first comes on screen, and redrawn
// in place only while it is on screen.
"use strict";

// The token comes in the address's fragment, which the browser never sends, and goes
// only in the X-Vela-Token header of this page's own requests: no cookie carries it
// to the other servers of this machine.
const token = new URLSearchParams(location.hash.slice(1)).get("token") || "";
const withToken = { "X-Vela-Token": token };
const plotSeconds = 10;
const svgSpace = "http://www.w3.org/2000/svg";

const cards = new Map();  // slave position -> Card
let layoutKey = "";       // the slaves the cards were built for
let linkUp = true;
let everConnected = false;

const byId = (id) => document.getElementById(id);

function element(tag, attributes = {}, text = "") {
  const made = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (text) made.textContent = text;
  return made;
}

function svg(tag, attributes = {}, text = "") {
  const made = document.createElementNS(svgSpace, tag);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (text) made.textContent = text;
  return made;
}

function say(text) { byId("message").textContent = text; }

async function act(fields) {
  const body = new URLSearchParams(fields);
  try {
    const response = await fetch("action", { method: "POST", headers: withToken, body });
    say(response.ok ? "" : (await response.text()).trim());
  } catch (failure) {
    say("the action did not reach the program: " + failure);
  }
}

function lamp(id, label, kind = "") {
  const wrap = element("span");
  const light = element("span", { id, class: ("lamp " + kind).trim() });
  wrap.append(light, " " + label);
  return [wrap, light];
}

function button(id, label, onClick) {
  const made = element("button", { id }, label);
  made.addEventListener("click", onClick);
  return made;
}

// Numbers as a person reads them: no float noise, a few significant digits.
function shown(value, digits = 1) {
  if (!Number.isFinite(value)) return "–";
  const rounded = Math.abs(value) < 1e-9 ? 0 : value;
  return rounded.toLocaleString("en-US", { minimumFractionDigits: digits, maximumFractionDigits: digits });
}

function unitOf(axis) {
  if (!(axis.counts_per_unit > 0)) return null;
  return { name: axis.rotary ? "°" : "mm", scale: 1 / axis.counts_per_unit };
}

// A scale with round steps over `values`, never narrower than `minimumSpan`: a
// line that only wobbles in its last bits is drawn flat.
function scaleOf(values, minimumSpan) {
  let low = Math.min(...values), high = Math.max(...values);
  const span = Math.max(high - low, minimumSpan, Math.abs(high) * 1e-9);
  if (high - low < span) {
    const middle = (low + high) / 2;
    low = middle - span / 2;
    high = middle + span / 2;
  }
  const raw = span / 3;
  const power = Math.pow(10, Math.floor(Math.log10(raw)));
  const step = [1, 2, 5, 10].map((f) => f * power).find((s) => s >= raw);
  return { low: Math.floor(low / step) * step, high: Math.ceil(high / step) * step, step };
}

function label(value) {
  const magnitude = Math.abs(value);
  if (magnitude >= 1e6 || (magnitude > 0 && magnitude < 1e-2)) return value.toExponential(1);
  return String(Number(value.toPrecision(6)));
}

class Card {
  constructor(slave) {
    this.slave = slave;
    this.id = "slave-" + slave.position;
    this.history = [];  // {t, position, velocity}, the last plotSeconds
    this.built = false;
    this.visible = false;
    this.dirty = true;
    this.root = element("section", { id: this.id, class: "slave" + (slave.axis ? "" : " module") });
    this.root.append(this.title());
  }

  title() {
    const slave = this.slave;
    const heading = element("h2", {}, `${slave.position}: ${slave.name} `);
    heading.append(element("span", { class: "model" }, `(${slave.model}${slave.axis ? (slave.axis.rotary ? ", rotary" : ", linear") : ""})`));
    return heading;
  }

  update(slave) {
    this.slave = slave;
    this.dirty = true;
  }

  // One point per snapshot, so the time axis runs on while nothing changes.
  record(tMs) {
    const axis = this.slave.axis;
    if (!axis) return;
    const last = this.history[this.history.length - 1];
    if (last && tMs < last.t) this.history = [];  // the program started again
    if (!last || tMs > last.t) this.history.push({ t: tMs, position: axis.position, velocity: axis.velocity });
    while (this.history.length > 0 && this.history[0].t < tMs - plotSeconds * 1000) this.history.shift();
    this.dirty = true;
  }

  build() {
    const slave = this.slave, p = this.id, e = (this.elements = {});
    const lamps = element("div", { class: "lamps" });
    const add = (key, text, kind) => {
      const [wrap, light] = lamp(`${p}-${key}`, text, kind);
      lamps.append(wrap);
      e[key] = light;
    };
    add("answers", "answers");
    if (slave.axis) {
      for (const key of ["servo", "ready", "homed", "moving"]) add(key, key);
      add("error", "error", "alarm");
      add("limit_negative", "limit −", "alarm");
      add("limit_positive", "limit +", "alarm");
    }
    this.root.append(lamps);
    if (slave.axis) this.buildAxis();
    const inputs = element("div", { class: "points" });
    inputs.append("in ");
    e.inputs = slave.inputs.map((_, i) => {
      const name = slave.input_prefix + (i + 1);
      const point = button(`${p}-input-${i + 1}`, String(i + 1), () => {
        act({ action: "set_state", slave: slave.position, name, value: point.classList.contains("on") ? 0 : 1 });
      });
      point.className = "point";
      point.title = name + ": click to toggle";
      inputs.append(point);
      return point;
    });
    const outputs = element("div", { class: "points" });
    outputs.append("out ");
    e.outputs = slave.outputs.map((_, i) => {
      const point = element("span", { id: `${p}-output-${i + 1}`, class: "point" }, String(i + 1));
      outputs.append(point);
      return point;
    });
    e.faults = element("ul", { id: p + "-faults", class: "faults" });
    this.root.append(inputs, outputs, e.faults, this.buildControls());
    this.built = true;
  }

  buildAxis() {
    const p = this.id, e = this.elements, axis = this.slave.axis;
    const row = element("div", { class: "axis" });
    e.picture = svg("svg", { id: p + "-picture", class: "picture " + (axis.rotary ? "dial" : "slide"),
      viewBox: axis.rotary ? "0 0 100 100" : "0 0 200 60", role: "img" });
    if (axis.rotary) {
      e.picture.append(svg("circle", { cx: 50, cy: 50, r: 44, class: "dial-face" }));
      for (let degree = 0; degree < 360; degree += 30) {
        const a = (degree * Math.PI) / 180;
        e.picture.append(svg("line", { x1: 50 + 38 * Math.sin(a), y1: 50 - 38 * Math.cos(a),
          x2: 50 + 44 * Math.sin(a), y2: 50 - 44 * Math.cos(a), class: "tick" }));
      }
      e.targetMark = svg("circle", { r: 4, class: "target-mark" });
      e.needle = svg("line", { x1: 50, y1: 50, x2: 50, y2: 12, class: "needle" });
      e.angle = svg("text", { x: 50, y: 68, "text-anchor": "middle", class: "scale-text" });
      e.picture.append(e.targetMark, e.needle, svg("circle", { cx: 50, cy: 50, r: 3, class: "carriage" }), e.angle);
    } else {
      e.endNegative = svg("rect", { x: 2, y: 16, width: 6, height: 18, class: "end" });
      e.endPositive = svg("rect", { x: 192, y: 16, width: 6, height: 18, class: "end" });
      e.targetMark = svg("path", { d: "M0,0 l-5,-8 h10 z", class: "target-mark" });
      e.carriage = svg("rect", { y: 14, width: 10, height: 22, rx: 2, class: "carriage" });
      e.low = svg("text", { x: 10, y: 52, class: "scale-text" });
      e.high = svg("text", { x: 190, y: 52, "text-anchor": "end", class: "scale-text" });
      e.picture.append(svg("rect", { x: 10, y: 21, width: 180, height: 8, class: "track" }), e.endNegative,
        e.endPositive, e.targetMark, e.carriage, e.low, e.high);
    }
    const values = element("table", { class: "values" });
    const unit = unitOf(axis);
    const head = element("tr");
    head.append(element("th"), element("th", { class: "unit" }, "counts"));
    if (unit) head.append(element("th", { class: "unit" }, unit.name));
    values.append(head);
    for (const key of ["position", "velocity", "target"]) {
      const line = element("tr");
      e[key] = element("td", { id: `${p}-${key}` });
      e[key + "Unit"] = element("td", { id: `${p}-${key}-unit` });
      line.append(element("th", {}, key === "velocity" ? "velocity /s" : key), e[key]);
      if (unit) line.append(e[key + "Unit"]);
      values.append(line);
    }
    row.append(e.picture, values);
    e.plot = element("canvas", { id: p + "-plot", width: 420, height: 120 });
    this.root.append(row, e.plot);
  }

  buildControls() {
    const slave = this.slave, p = this.id;
    const controls = element("div", { class: "controls" });
    if (slave.fault_choices.length > 0) {
      const choice = element("select", { id: p + "-fault" });
      for (const name of slave.fault_choices) choice.append(element("option", { value: name }, name));
      controls.append(choice);
      let logText = null;
      if (slave.has_alarms) {
        logText = element("input", { id: p + "-log-text", placeholder: "log text", maxlength: 255, size: 14 });
        controls.append(logText);
      }
      controls.append(button(p + "-raise", slave.has_alarms ? "Raise alarm" : "Raise fault", () => {
        const fields = { action: slave.has_alarms ? "raise_alarm" : "raise_fault", slave: slave.position, name: choice.value };
        if (logText && logText.value) fields.log_text = logText.value;
        act(fields);
      }));
      controls.append(button(p + "-clear", "Clear faults", () => act({ action: "clear_faults", slave: slave.position })));
    }
    if (slave.axis) {
      controls.append(button(p + "-hit-negative", "Hit limit −", () => act({ action: "hit_limit", slave: slave.position, value: "negative" })));
      controls.append(button(p + "-hit-positive", "Hit limit +", () => act({ action: "hit_limit", slave: slave.position, value: "positive" })));
    }
    this.elements.answersButton = button(p + "-toggle-answers", "Stop answering", () =>
      act({ action: "answers", slave: slave.position, value: this.slave.answers ? "false" : "true" }));
    controls.append(this.elements.answersButton);
    return controls;
  }

  render() {
    if (!this.built) this.build();
    const slave = this.slave, e = this.elements;
    // Lamps say what holds now: a slave answers only over a link that is up, and a
    // drive in fault has its servo off whatever its enable asks.
    const answering = slave.answers && linkUp;
    this.root.classList.toggle("silent", !answering);
    e.answers.classList.toggle("on", answering);
    e.answersButton.textContent = slave.answers ? "Stop answering" : "Answer again";
    if (slave.axis) {
      const axis = slave.axis;
      const lit = { servo: axis.servo && !axis.error, ready: axis.ready && !axis.error, homed: axis.homed,
        moving: axis.moving, error: axis.error, limit_negative: axis.limit_negative, limit_positive: axis.limit_positive };
      for (const [key, on] of Object.entries(lit)) e[key].classList.toggle("on", Boolean(on));
      e.servo.title = axis.servo && axis.error ? "enabled, held off by the fault" : "";
      const unit = unitOf(axis);
      // A target behind the motion is an old one: the axis is jogging.
      const jogging = axis.moving && axis.velocity !== 0 && Math.sign(axis.velocity) !== Math.sign(axis.target - axis.position);
      for (const key of ["position", "velocity", "target"]) {
        const value = key === "target" && jogging ? null : axis[key];
        e[key].textContent = value === null ? "jog" : shown(value);
        if (unit) e[key + "Unit"].textContent = value === null ? "" : shown(value * unit.scale, 3);
      }
      e.targetMark.style.visibility = jogging ? "hidden" : "visible";
      this.drawPicture(axis, unit);
      this.drawPlot();
    }
    slave.inputs.forEach((on, i) => e.inputs[i].classList.toggle("on", Boolean(on)));
    slave.outputs.forEach((on, i) => e.outputs[i].classList.toggle("on", Boolean(on)));
    const faults = slave.faults.map((fault) => `${fault.name} (code ${fault.code}): ${fault.text}`).join("\n");
    if (e.faults.dataset.shown !== faults) {
      e.faults.dataset.shown = faults;
      e.faults.replaceChildren(...slave.faults.map((fault) => element("li", {}, `${fault.name} (code ${fault.code}): ${fault.text}`)));
    }
    this.dirty = false;
  }

  drawPicture(axis, unit) {
    const e = this.elements;
    if (axis.rotary) {
      const perTurn = unit ? 360 / unit.scale : null;
      const angle = (counts) => (perTurn ? ((counts % perTurn) / perTurn) * 2 * Math.PI : 0);
      const a = angle(axis.position), t = angle(axis.target);
      e.needle.setAttribute("x2", 50 + 36 * Math.sin(a));
      e.needle.setAttribute("y2", 50 - 36 * Math.cos(a));
      e.targetMark.setAttribute("cx", 50 + 44 * Math.sin(t));
      e.targetMark.setAttribute("cy", 50 - 44 * Math.cos(t));
      const degrees = perTurn ? ((((axis.position % perTurn) + perTurn) % perTurn) / perTurn) * 360 : null;
      e.angle.textContent = degrees === null ? "counts only" : shown(degrees) + "°";
      return;
    }
    // The slide spans the drive's travel, or what the axis has been seen to cover.
    const seen = this.history.map((point) => point.position).concat([axis.position, axis.target]);
    const span = scaleOf(seen, unit ? 10 / unit.scale : 1000);
    const low = axis.travel_min ?? span.low, high = axis.travel_max ?? span.high;
    const x = (counts) => 10 + 180 * Math.min(1, Math.max(0, (counts - low) / (high - low || 1)));
    e.carriage.setAttribute("x", x(axis.position) - 5);
    e.targetMark.setAttribute("transform", `translate(${x(axis.target)},14)`);
    e.endNegative.classList.toggle("on", Boolean(axis.limit_negative));
    e.endPositive.classList.toggle("on", Boolean(axis.limit_positive));
    const text = (counts) => (unit ? label(counts * unit.scale) + " " + unit.name : label(counts));
    e.low.textContent = text(low);
    e.high.textContent = text(high);
  }

  // Position (left scale) and velocity (right scale) over the last seconds, time running to 0 at the right.
  drawPlot() {
    const canvas = this.elements.plot;
    const ratio = window.devicePixelRatio || 1;
    const width = canvas.clientWidth || 420, height = canvas.clientHeight || 120;
    if (canvas.width !== Math.round(width * ratio)) {
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
    }
    const context = canvas.getContext("2d");
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.clearRect(0, 0, width, height);
    context.font = "10px ui-monospace, monospace";
    const left = 52, right = width - 52, top = 8, bottom = height - 16;
    const points = this.history;
    const end = points.length > 0 ? points[points.length - 1].t : 0;
    const xOf = (t) => right - ((end - t) / (plotSeconds * 1000)) * (right - left);
    context.strokeStyle = "#e2e5eb";
    context.fillStyle = "#5a6272";
    context.textAlign = "center";
    for (let second = 0; second <= plotSeconds; second += 2) {
      const x = right - (second / plotSeconds) * (right - left);
      context.beginPath();
      context.moveTo(x, top);
      context.lineTo(x, bottom);
      context.stroke();
      context.fillText(second === 0 ? "now" : `−${second} s`, x, height - 4);
    }
    if (points.length === 0) return;
    for (const [key, colour, side] of [["position", "#1565c0", "left"], ["velocity", "#ef6c00", "right"]]) {
      const scale = scaleOf(points.map((point) => point[key]), 1);
      const yOf = (value) => bottom - ((value - scale.low) / (scale.high - scale.low)) * (bottom - top);
      context.fillStyle = colour;
      context.textAlign = side === "left" ? "right" : "left";
      for (let value = scale.low; value <= scale.high + scale.step / 2; value += scale.step)
        context.fillText(label(value), side === "left" ? left - 4 : right + 4, yOf(value) + 3);
      context.strokeStyle = colour;
      context.lineWidth = 1.5;
      context.beginPath();
      points.forEach((point, i) => {
        if (i === 0) context.moveTo(xOf(point.t), yOf(point[key]));
        else context.lineTo(xOf(point.t), yOf(point[key]));
      });
      context.stroke();
    }
    context.textAlign = "left";
    context.fillStyle = "#1565c0";
    context.fillText("position (counts)", left + 4, top + 10);
    context.fillStyle = "#ef6c00";
    context.fillText("velocity (counts/s)", left + 120, top + 10);
  }
}

// Cards build and draw themselves only while on screen (and a little before).
const onScreen = new IntersectionObserver((entries) => {
  for (const entry of entries) {
    const card = cards.get(Number(entry.target.dataset.position));
    if (!card) continue;
    card.visible = entry.isIntersecting;
    if (card.visible && card.dirty) card.render();
  }
}, { rootMargin: "400px" });

function buildCards(slaves) {
  onScreen.disconnect();
  cards.clear();
  const made = slaves.map((slave) => {
    const card = new Card(slave);
    card.root.dataset.position = slave.position;
    cards.set(slave.position, card);
    return card.root;
  });
  byId("slaves").replaceChildren(...made);
  for (const card of cards.values()) onScreen.observe(card.root);
  const choice = byId("trace-slave");
  const kept = choice.value;
  choice.replaceChildren(element("option", { value: "" }, "all"),
    ...slaves.map((slave) => element("option", { value: String(slave.position) }, `${slave.position}: ${slave.name}`)));
  choice.value = [...choice.options].some((option) => option.value === kept) ? kept : "";
  filterCards();
}

function filterCards() {
  const wanted = byId("find").value.trim().toLowerCase();
  for (const card of cards.values()) card.root.hidden = wanted !== "" && !card.slave.name.toLowerCase().includes(wanted);
}

let traceLines = [];

function showTrace() {
  const scroll = byId("trace-scroll");
  const atEnd = scroll.scrollTop + scroll.clientHeight >= scroll.scrollHeight - 4;
  const slave = byId("trace-slave").value;
  const rows = [];
  for (const text of traceLines) {
    let line;
    try { line = JSON.parse(text); } catch { continue; }
    if (slave !== "" && String(line.slave) !== slave) continue;
    const card = cards.get(line.slave);
    const { t_ms: t, op, slave: position, name, result, action, ...rest } = line;
    const value = Object.entries(rest).map(([key, item]) => (key === "value" ? "" : key + "=") + JSON.stringify(item)).join(" ");
    const row = element("tr", { class: (op === "event" ? "event" : "") + (result !== undefined && result !== 0 ? " failed" : "") });
    row.append(element("td", {}, shown(t, 1)), element("td", {}, op === "event" ? "event " + action : op),
      element("td", {}, position === undefined ? "" : `${position}${card ? " " + card.slave.name : ""}`),
      element("td", {}, name ?? ""), element("td", {}, value), element("td", {}, result === undefined ? "" : String(result)));
    rows.push(row);
  }
  byId("trace-rows").replaceChildren(...rows);
  // The newest line stays in view, unless the user scrolled back to read.
  if (atEnd) scroll.scrollTop = scroll.scrollHeight;
}

function show(snapshot) {
  if (snapshot.whole) {
    const shape = JSON.stringify(snapshot.slaves.map((slave) => [slave.position, slave.name, slave.model]));
    if (shape !== layoutKey) {
      layoutKey = shape;
      buildCards(snapshot.slaves);
    }
  }
  const linkChanged = snapshot.link_up !== linkUp;
  linkUp = snapshot.link_up;
  for (const slave of snapshot.slaves) {
    const card = cards.get(slave.position);
    if (card) card.update(slave);
  }
  for (const card of cards.values()) {
    card.record(snapshot.last_call_ms);
    if (linkChanged) card.dirty = true;
    if (card.visible && card.dirty) card.render();
  }
  const clock = snapshot.virtual_clock ? "virtual" : "real";
  byId("clock").textContent = `clock (${clock}): ${(snapshot.now_ms / 1000).toFixed(3)} s`;
  byId("link-lamp").classList.toggle("on", Boolean(snapshot.link_up));
  byId("file").textContent = snapshot.network_open ? "network file: " + snapshot.file
    : snapshot.file ? "network closed (last file: " + snapshot.file + ")" : "no network opened yet";
  traceLines = snapshot.trace;
  showTrace();
}

function setConnected(connected) {
  const status = byId("connection");
  status.textContent = connected ? "connected" : "disconnected";
  status.className = "status " + (connected ? "connected" : "disconnected");
}

// A program that came back is another run: what was saved of the last one goes.
function forgetScenario() {
  byId("scenario").value = "";
  const link = byId("download-scenario");
  if (link.href) URL.revokeObjectURL(link.href);
  link.removeAttribute("href");
  link.hidden = true;
}

// The stream of snapshots, read with fetch so that it carries the token's header.
// It ends when the program does; the page keeps asking until it is back.
async function readStream() {
  const response = await fetch("events", { headers: withToken, cache: "no-store" });
  if (!response.ok) throw new Error((await response.text()).trim());
  if (everConnected) {
    forgetScenario();
    layoutKey = "";
  }
  everConnected = true;
  setConnected(true);
  const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
  let pending = "";
  for (;;) {
    const { value, done } = await reader.read();
    if (done) return;
    pending += value;
    let end;
    while ((end = pending.indexOf("\n\n")) >= 0) {
      const message = pending.slice(0, end);
      pending = pending.slice(end + 2);
      const data = message.split("\n").filter((line) => line.startsWith("data: ")).map((line) => line.slice(6));
      if (data.length > 0) show(JSON.parse(data.join("\n")));
    }
  }
}

async function connect() {
  try {
    await readStream();
  } catch (failure) {
    if (String(failure).includes("token")) say(String(failure.message || failure));
  }
  setConnected(false);
  setTimeout(connect, 1000);
}

async function saveScenario() {
  try {
    const response = await fetch("scenario", { headers: withToken });
    const text = await response.text();
    byId("scenario").value = text;
    const link = byId("download-scenario");
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    link.hidden = false;
  } catch (failure) {
    say("the scenario did not come: " + failure);
  }
}

document.addEventListener("DOMContentLoaded", () => {
  for (const control of document.querySelectorAll("button[data-action]"))
    control.addEventListener("click", () => act({ action: control.dataset.action, value: control.dataset.value }));
  byId("save-scenario").addEventListener("click", saveScenario);
  byId("find").addEventListener("input", filterCards);
  byId("trace-slave").addEventListener("change", showTrace);
  if (!token) say("this address has no access token: open the address the program printed");
  connect();
});
