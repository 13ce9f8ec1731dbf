// The page's CRT: the scanned frame's indexed bytes and DAC go to the GPU as
// two textures, and a fragment shader blends the lines at the canvas's own
// size as the window's line blender does (a box three lines tall around each
// output row, each line weighted by how much of it the box covers, the sum
// clamped; columns the nearest pixel; raw mode the nearest line). Drawing
// 128,000 bytes and 768 instead of a whole RGB picture is what makes it the
// fast way on a GPU. Without WebGL, or where WebGL itself runs on the CPU (a
// headless browser, a machine without a GPU driver: the shader then costs
// the compositor more than the host's own blending does), the host blends on
// the CPU instead.
Module.prismCrt = (function () {
  const vertexSource =
    "attribute vec2 a_position;\n" +
    "void main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n";
  const fragmentSource =
    "precision highp float;\n" +
    "uniform sampler2D u_indexed;\n" +
    "uniform sampler2D u_palette;\n" +
    "uniform vec2 u_size;\n" +
    "uniform float u_raw;\n" +
    "vec3 lineColour(float line, float u) {\n" +
    "  float index = texture2D(u_indexed, vec2(u, (line + 0.5) / 400.0)).r;\n" +
    "  return texture2D(u_palette, vec2((index * 255.0 + 0.5) / 256.0, 0.5)).rgb;\n" +
    "}\n" +
    "void main() {\n" +
    "  float u = (floor(gl_FragCoord.x) + 0.5) / u_size.x;\n" +
    "  float centre = (u_size.y - gl_FragCoord.y) * 400.0 / u_size.y;\n" +
    "  if (u_raw > 0.5) { gl_FragColor = vec4(lineColour(floor(centre), u), 1.0); return; }\n" +
    "  float top = centre - 1.5;\n" +
    "  float bottom = centre + 1.5;\n" +
    "  float first = floor(top);\n" +
    "  vec3 sum = vec3(0.0);\n" +
    "  for (int i = 0; i < 4; ++i) {\n" +
    "    float line = first + float(i);\n" +
    "    float weight = clamp(min(bottom, line + 1.0) - max(top, line), 0.0, 1.0);\n" +
    "    if (line >= 0.0 && line < 400.0) sum += weight * lineColour(line, u);\n" +
    "  }\n" +
    "  gl_FragColor = vec4(min(sum, vec3(1.0)), 1.0);\n" +
    "}\n";

  let gl = null;
  let failed = false;
  let indexedTexture, paletteTexture, sizeUniform, rawUniform;
  const palette = new Uint8Array(256 * 3);

  function compile(type, source) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
    return shader;
  }

  function texture(unit) {
    const t = gl.createTexture();
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return t;
  }

  // WebGL drawn by a software rasterizer, asked of a canvas of its own: the
  // page's canvas keeps whichever context it gets first.
  function softwareOnly() {
    const probe = document.createElement("canvas").getContext("webgl");
    if (!probe) return true;
    const info = probe.getExtension("WEBGL_debug_renderer_info");
    const renderer = info ? String(probe.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
    const lose = probe.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
    return /swiftshader|llvmpipe|softpipe|software/i.test(renderer);
  }

  function init(canvas) {
    if (Module.crtOnCpu || (!Module.crtOnGpu && softwareOnly())) return false;
    // The drawing stays readable after it is shown (screenshots, tests).
    gl = canvas.getContext("webgl", { alpha: false, antialias: false, preserveDrawingBuffer: true });
    if (!gl) return false;
    const program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, vertexSource));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, fragmentSource));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    gl.useProgram(program);
    const buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const position = gl.getAttribLocation(program, "a_position");
    gl.enableVertexAttribArray(position);
    gl.vertexAttribPointer(position, 2, gl.FLOAT, false, 0, 0);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    indexedTexture = texture(0);
    paletteTexture = texture(1);
    gl.uniform1i(gl.getUniformLocation(program, "u_indexed"), 0);
    gl.uniform1i(gl.getUniformLocation(program, "u_palette"), 1);
    sizeUniform = gl.getUniformLocation(program, "u_size");
    rawUniform = gl.getUniformLocation(program, "u_raw");
    return true;
  }

  // True when drawn; false when the page has no WebGL (the CPU blends).
  function draw(canvas, indexed, dac, graphics, raw, width, height) {
    if (failed) return false;
    try {
      if (!gl && !init(canvas)) {
        failed = true;
        return false;
      }
    } catch (error) {
      console.warn("prism: no WebGL line blending: " + error);
      failed = true;
      gl = null;
      return false;
    }
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    gl.viewport(0, 0, width, height);
    // 6-bit DAC components widened so that 63 becomes 255.
    for (let i = 0; i < 768; ++i) {
      const v = HEAPU8[dac + i];
      palette[i] = (v << 2) | (v >> 4);
    }
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, indexedTexture);
    // Text mode: 640 dots a line, each a text colour (the host passes the
    // text colours as the DAC, and raw lines).
    const columns = graphics ? 320 : 640;
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.LUMINANCE, columns, 400, 0, gl.LUMINANCE, gl.UNSIGNED_BYTE,
                  HEAPU8.subarray(indexed, indexed + columns * 400));
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, paletteTexture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 256, 1, 0, gl.RGB, gl.UNSIGNED_BYTE, palette);
    gl.uniform2f(sizeUniform, width, height);
    gl.uniform1f(rawUniform, raw ? 1 : 0);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    return true;
  }

  return { draw: draw };
})();
