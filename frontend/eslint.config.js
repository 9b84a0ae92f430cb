import js from '@eslint/js'
import pluginVue from 'eslint-plugin-vue'
import { defineConfigWithVueTs, vueTsConfigs } from '@vue/eslint-config-typescript'
import prettier from 'eslint-config-prettier'

export default defineConfigWithVueTs(
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  pluginVue.configs['flat/recommended'],
  vueTsConfigs.recommended,
  prettier,
  {
    rules: {
      'vue/multi-word-component-names': 'off',
      'vue/no-v-html': 'error',
    },
  },
  // The chart draws and reports what the user did; the workspace saves. The
  // shared folders below both of them import neither.
  {
    files: ['chart/**'],
    rules: {
      'no-restricted-imports': ['error', { patterns: ['@workspace/*', '**/workspace/*'] }],
    },
  },
  {
    files: ['calendar/**', 'tasks/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: ['@workspace/*', '**/workspace/*', '@chart/*', '**/chart/*'] },
      ],
    },
  },
)
