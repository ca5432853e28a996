// The two dialogs of a library import: the summary of the chosen archive with its path rules and
// their live preview, and the confirmation that the current library will be replaced.

import { ArrowRight, LoaderCircle, Plus, TriangleAlert, Upload, X } from 'lucide-react';
import type { ImportPreview, PathMapping } from '../lib/records';
import type { Exchange } from '../state/use-exchange';
import { activeRules, applyPathRules } from '../model/path-rules';
import { layers } from '../lib/layers';
import { ModalFrame } from '../lib/ModalFrame';

export interface LibraryImportDialogProps {
  preview: ImportPreview;
  exchange: Pick<
    Exchange,
    | 'importSourcePath'
    | 'importRules'
    | 'changeRule'
    | 'addRule'
    | 'removeRule'
    | 'importing'
    | 'openImportConfirm'
    | 'closeImportDialog'
  >;
}

/** The archive's counts, each number in bold. */
function Counts({ preview, className }: { preview: ImportPreview; className: string }) {
  return (
    <p className={`flex gap-4 ${className}`}>
      {(
        [
          ['動画', preview.videos],
          ['タグ', preview.tags],
          ['プレイリスト', preview.playlists],
        ] as const
      ).map(([label, count]) => (
        <span key={label}>
          {label}: <b className="text-text-primary">{count}</b>
        </span>
      ))}
    </p>
  );
}

/** "キャンセル" and the action; both disabled while an import runs, the action then showing it. */
function Buttons(props: {
  importing: boolean;
  actionLabel: string;
  actionColour: string;
  onCancel: () => void;
  onAction: () => void;
}) {
  return (
    <div className="flex justify-end gap-3">
      <button
        type="button"
        disabled={props.importing}
        onClick={props.onCancel}
        className="rounded-lg bg-surface-hover px-4 py-2 text-sm hover:opacity-80 disabled:opacity-50"
      >
        キャンセル
      </button>
      <button
        type="button"
        disabled={props.importing}
        onClick={props.onAction}
        className={`flex items-center gap-2 rounded-lg px-4 py-2 text-sm font-semibold text-white disabled:opacity-60 ${props.actionColour}`}
      >
        {props.importing ? (
          <>
            <LoaderCircle size={16} className="animate-spin" />
            インポート中...
          </>
        ) : (
          props.actionLabel
        )}
      </button>
    </div>
  );
}

function RulePreview({ samples, rules }: { samples: readonly string[]; rules: readonly PathMapping[] }) {
  if (activeRules(rules).length === 0 || samples.length === 0) return null;
  return (
    <div data-testid="rule-preview" className="mt-3 space-y-2 rounded-lg bg-background/60 p-3">
      <p className="text-xs font-semibold text-text-primary">置換後のプレビュー</p>
      {samples.map((path, at) => {
        const result = applyPathRules(path, rules);
        const changed = result !== path;
        return (
          <div key={at} className="space-y-0.5 font-mono text-[11px] break-all">
            <p className="text-text-secondary/80">変更前: {path}</p>
            <p className={changed ? 'text-green-500' : 'text-text-secondary/50'}>
              {changed ? '変更後: ' : '無変更: '}
              {result}
            </p>
          </div>
        );
      })}
    </div>
  );
}

export function LibraryImportDialog(props: LibraryImportDialogProps) {
  const { preview, exchange } = props;
  const { importRules: rules, importing } = exchange;
  return (
    <ModalFrame
      layer={layers.dialog}
      onBackdropClick={importing ? undefined : exchange.closeImportDialog}
      role="dialog"
      aria-label="ライブラリのインポート"
      className="dialog-enter dialog-scroll flex max-h-[90vh] w-full max-w-2xl flex-col gap-4 overflow-y-auto rounded-xl bg-surface p-6 text-text-primary shadow-2xl"
    >
      <h2 className="flex items-center gap-2 text-lg font-semibold">
        <Upload size={20} className="text-accent" />
        ライブラリのインポート
      </h2>

      <div className="space-y-1 rounded-lg bg-surface-hover/60 p-3 text-xs text-text-secondary">
        <p className="text-text-primary">読み込み元</p>
        <p className="font-mono break-all text-text-primary">{exchange.importSourcePath}</p>
        <p>エクスポート日時: {preview.exported_at}</p>
        <p>
          バージョン: v{preview.version} / 元の AppData:{' '}
          <span className="break-all">{preview.source_app_data_dir}</span>
        </p>
        <Counts preview={preview} className="pt-1 text-text-primary" />
      </div>

      {preview.sample_video_paths.length > 0 && (
        <div className="text-xs text-text-secondary">
          <p>サンプル動画パス (先頭{preview.sample_video_paths.length}件)</p>
          <ul className="mt-1 space-y-0.5 font-mono text-[11px] break-all">
            {preview.sample_video_paths.map((path, at) => (
              <li key={at}>{path}</li>
            ))}
          </ul>
        </div>
      )}

      <div className="rounded-lg bg-surface-hover/60 p-3">
        <p className="text-sm font-semibold">パス変換 (旧PC のフォルダ → 新PC のフォルダ)</p>
        <p className="mt-1 text-xs leading-relaxed text-text-secondary">
          動画ファイルの保存先がこの PC で変わっている場合、prefix
          を書き換えるルールを入力してください。複数追加可能。空欄ならスキップ。サムネイル本体は自動で読み込み先 AppData
          に再配置されます。
        </p>
        <div className="mt-3 space-y-2">
          {rules.map((rule, at) => (
            <div key={at} className="flex items-center gap-2" data-testid="path-rule">
              <input
                type="text"
                value={rule.from}
                placeholder="旧 prefix (例: /media/old/Videos)"
                spellCheck={false}
                onChange={(event) => exchange.changeRule(at, { ...rule, from: event.target.value })}
                className="min-w-0 flex-1 rounded-lg border border-surface-hover bg-surface px-2 py-1.5 font-mono text-xs outline-none focus:border-accent"
              />
              <ArrowRight size={14} className="shrink-0 text-text-secondary" aria-label="→" />
              <input
                type="text"
                value={rule.to}
                placeholder="新 prefix (例: /home/me/Videos)"
                spellCheck={false}
                onChange={(event) => exchange.changeRule(at, { ...rule, to: event.target.value })}
                className="min-w-0 flex-1 rounded-lg border border-surface-hover bg-surface px-2 py-1.5 font-mono text-xs outline-none focus:border-accent"
              />
              <button
                type="button"
                title="この行を削除"
                aria-label="この行を削除"
                disabled={rules.length <= 1}
                onClick={() => exchange.removeRule(at)}
                className="rounded p-1 text-text-secondary hover:text-accent disabled:opacity-30 disabled:hover:text-text-secondary"
              >
                <X size={14} />
              </button>
            </div>
          ))}
        </div>
        <button
          type="button"
          onClick={exchange.addRule}
          className="mt-2 flex items-center gap-1 text-xs text-accent hover:underline"
        >
          <Plus size={12} />
          ルールを追加
        </button>
        <RulePreview samples={preview.sample_video_paths} rules={rules} />
      </div>

      <div className="rounded-lg border border-red-500/40 bg-red-500/10 p-3 text-xs leading-relaxed text-red-400">
        <b>注意:</b> インポートを実行すると、
        <b>現在のライブラリ (動画 / タグ / プレイリスト / サムネイル / ブックマーク) は全て削除</b>
        され、 zip の内容に置き換えられます。直前に自動でDBバックアップが取られますが、念のため事前に
        <b>ライブラリのエクスポート</b> を取っておくことを推奨します。
      </div>

      <Buttons
        importing={importing}
        actionLabel="インポート実行"
        actionColour="bg-accent hover:bg-accent-hover"
        onCancel={exchange.closeImportDialog}
        onAction={exchange.openImportConfirm}
      />
    </ModalFrame>
  );
}

export interface LibraryImportConfirmProps {
  preview: ImportPreview;
  exchange: Pick<Exchange, 'importing' | 'closeImportConfirm' | 'runImport'>;
}

export function LibraryImportConfirm(props: LibraryImportConfirmProps) {
  const { preview, exchange } = props;
  const { importing } = exchange;
  return (
    <ModalFrame
      layer={layers.notice}
      backdrop="bg-black/80 backdrop-blur-sm"
      role="alertdialog"
      aria-label="ライブラリを置き換える"
      className="dialog-enter w-full max-w-md overflow-hidden rounded-xl border-2 border-red-600 bg-surface text-text-primary shadow-2xl"
    >
      <div className="flex items-center gap-3 bg-red-600 px-5 py-3 text-white">
        <TriangleAlert size={22} />
        <div>
          <p className="font-semibold">ライブラリを置き換える</p>
          <p className="text-xs opacity-90">この操作は取り消せません。</p>
        </div>
      </div>
      <div className="space-y-3 p-5 text-sm">
        <p>
          インポートを実行すると、<b className="text-red-500">現在のライブラリは全て削除</b>
          され、選択した zip の内容に置き換わります。
        </p>
        <div className="rounded-lg bg-surface-hover/60 p-3 text-xs">
          <p className="font-semibold">削除される対象:</p>
          <ul className="mt-1 list-disc space-y-0.5 pl-5 text-text-secondary">
            <li>登録済みの動画 / 音楽 (ファイル本体は残ります)</li>
            <li>タグ / カテゴリ (並び順含む) / プレイリスト</li>
            <li>サムネイル画像 (自動・カスタム両方)</li>
            <li>全ての Bookmark Scenes</li>
          </ul>
        </div>
        <div className="rounded-lg bg-surface-hover/60 p-3 text-xs">
          <p className="font-semibold">取り込み後のライブラリ:</p>
          <Counts preview={preview} className="mt-1 text-text-secondary" />
        </div>
        <p className="text-xs text-text-secondary">
          ※ 起動時の自動DBバックアップとは別の保険として、
          ライブラリエクスポートを事前に取っておくことを強くおすすめします。
        </p>
        <Buttons
          importing={importing}
          actionLabel="置き換えて取り込む"
          actionColour="bg-red-600 hover:bg-red-700"
          onCancel={exchange.closeImportConfirm}
          onAction={exchange.runImport}
        />
      </div>
    </ModalFrame>
  );
}
